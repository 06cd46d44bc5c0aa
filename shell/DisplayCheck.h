#pragma once

#include <QByteArray>

// Qt ends a program whose X display cannot be reached with an abort and its own English message.
// The program checks first, so that it can say so in German and end normally, before it has
// created anything.
class DisplayCheck
{
public:
    // False only when the X display must be used (no platform or xcb alone is asked for; xcb is
    // Qt's default here) and a connection to it fails.
    static bool reachable();
    // One line for standard error, naming the DISPLAY value.
    static QByteArray message();
};
