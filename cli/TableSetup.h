#pragma once

#include "CommandLine.h"

#include <QString>

class ListTable;

// The two list tables as a run without windows uses them: the windows' own field objects, and a
// reply entry stored the way the window of that table stores it.
class TableSetup
{
public:
    static void addFields(ListTable &table, CommandLine::Table which);
    // Stores one reply entry as the new last row; throws when a field rule refuses it.
    static void appendEntry(ListTable &table, CommandLine::Table which, const QString &key,
                            const QString &value);
};
