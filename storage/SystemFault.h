#pragma once

#include <QString>

// The cause of a failed system call in German, for messages that name a file: the program's
// messages are German whatever the locale of the machine.
class SystemFault
{
public:
    static QString text(int error);
};
