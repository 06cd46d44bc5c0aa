/* Prints the name and a checksum of the mouse cursor the X server shows now, so the acceptance
 * suite can tell the hourglass from the normal arrow. */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void)
{
    Display *display = XOpenDisplay(NULL);
    if (!display)
        return 1;
    XFixesCursorImage *image = XFixesGetCursorImage(display);
    if (!image)
        return 1;
    unsigned long sum = 0;
    for (int i = 0; i < image->width * image->height; ++i)
        sum = sum * 31 + (image->pixels[i] & 0xffffffffUL);
    printf("%s %lx\n", image->name ? image->name : "-", sum);
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
