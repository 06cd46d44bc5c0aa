#pragma once

#include <QString>

// Who holds a serial port that a run could not take, for a message that tells the user what to
// close. The port driver puts an advisory flock on the device; the kernel's list of locks names
// the process, and a process of this very program file is a window or another command.
class PortHolder
{
public:
    enum class Kind {
        Unknown, // another program, or a holder that cannot be seen
        Window,  // this program with its windows: a list window has the port open
        Command, // this program running a command
    };

    static Kind of(const QString &devicePath);
};
