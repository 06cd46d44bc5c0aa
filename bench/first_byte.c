/* Starts a program on a fresh pseudo-terminal and ends it at the first byte it writes there, so
 * that a timer of whole processes (/usr/bin/time -v, or one that pairs two commands) measures
 * the start-up to the first byte on the port and the peak memory up to it. "@" among the
 * arguments stands for the terminal's device. Exit 0 at the byte, 2 after 10 s without one.
 * Usage: first_byte PROGRAM [ARG ...] */
#define _GNU_SOURCE
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 1;
    int master = -1;
    int slave = -1;
    char device[256];
    if (openpty(&master, &slave, device, NULL, NULL) != 0)
        return 1;
    struct termios raw;
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    char **args = calloc((size_t)argc, sizeof *args);
    if (!args)
        return 1;
    for (int i = 1; i < argc; ++i)
        args[i - 1] = strcmp(argv[i], "@") == 0 ? device : argv[i];
    const pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        close(master);
        close(slave);
        execv(args[0], args);
        _exit(127);
    }
    struct pollfd line = {master, POLLIN, 0};
    const int ready = poll(&line, 1, 10000);
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
    return ready == 1 ? 0 : 2;
}
