#pragma once

#include "CommandLine.h"

#include <QString>

class ListTable;

// The field objects of the two list tables as a run without windows needs them: the same
// stored fields and rules as the windows' tables, so that a table written here is the table a
// window writes.
class TableSetup
{
public:
    static void addFields(ListTable &table, CommandLine::Table which);
};
