// Starts a program and times it to the moment its window of the given title is viewable, then
// prints "<milliseconds> <peak RSS in KiB> <CPU milliseconds>" and ends it. The CPU time is that
// of all the program's threads up to that moment; the peak is read a quarter of a second later,
// once the window has painted itself. One process polls the window manager's
// client list every half millisecond, where a loop of xdotool calls sees the window only at its
// next call, some ten milliseconds apart. Usage: shown_time TITLE PROGRAM [ARG ...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The title as the window manager shows it: _NET_WM_NAME (UTF-8), else WM_NAME.
static int hasTitle(Display *display, Window window, const char *title, Atom netName, Atom utf8)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *name = NULL;
    int same = 0;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &name) == Success &&
        name) {
        same = strcmp((const char *)name, title) == 0;
        XFree(name);
        return same;
    }
    char *plain = NULL;
    if (XFetchName(display, window, &plain) && plain) {
        same = strcmp(plain, title) == 0;
        XFree(plain);
    }
    return same;
}

// A window may go between the listing and the look at it (the floor's first frame, a closing
// dialog): such an error only means "not this one".
static int ignoreError(Display *display, XErrorEvent *error)
{
    (void)display;
    (void)error;
    return 0;
}

// The CPU time of every thread of the process so far, from the scheduler's own count (in
// nanoseconds, where /proc/PID/stat counts in ticks of ten milliseconds).
static double cpuMs(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR *tasks = opendir(path);
    double total = 0;
    struct dirent *task;
    while (tasks && (task = readdir(tasks))) {
        if (task->d_name[0] == '.')
            continue;
        char file[384];
        snprintf(file, sizeof file, "/proc/%d/task/%s/schedstat", (int)pid, task->d_name);
        FILE *f = fopen(file, "r");
        unsigned long long ns = 0;
        if (f && fscanf(f, "%llu", &ns) == 1)
            total += ns / 1e6;
        if (f)
            fclose(f);
    }
    if (tasks)
        closedir(tasks);
    return total;
}

static int shown(Display *display, const char *title)
{
    const Atom clients = XInternAtom(display, "_NET_CLIENT_LIST", False);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *list = NULL;
    if (XGetWindowProperty(display, DefaultRootWindow(display), clients, 0, 4096, False, XA_WINDOW,
                           &type, &format, &count, &after, &list) != Success ||
        !list)
        return 0;
    int found = 0;
    for (unsigned long i = 0; i < count && !found; ++i) {
        const Window window = ((Window *)list)[i];
        XWindowAttributes attributes;
        attributes.map_state = IsUnmapped;
        found = hasTitle(display, window, title, netName, utf8) &&
                XGetWindowAttributes(display, window, &attributes) &&
                attributes.map_state == IsViewable;
    }
    XFree(list);
    return found;
}

int main(int argc, char *argv[])
{
    if (argc < 3) {
        fprintf(stderr, "usage: shown_time TITLE PROGRAM [ARG ...]\n");
        return 2;
    }
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "shown_time: no display\n");
        return 2;
    }
    XSetErrorHandler(ignoreError);
    const double start = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    for (;;) {
        if (shown(display, argv[1]))
            break;
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            fprintf(stderr, "shown_time: %s ended without a window\n", argv[2]);
            return 1;
        }
        usleep(500);
    }
    const double end = nowMs();
    const double cpu = cpuMs(pid);
    usleep(250000);
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    long hwm = 0;
    FILE *status = fopen(path, "r");
    char line[256];
    while (status && fgets(line, sizeof line, status))
        if (sscanf(line, "VmHWM: %ld", &hwm) == 1)
            break;
    if (status)
        fclose(status);
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
    printf("%.0f %ld %.1f\n", end - start, hwm, cpu);
    return 0;
}
