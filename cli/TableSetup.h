#pragma once

#include "CommandLine.h"

#include "link/DownloadSession.h"

#include <QList>
#include <QString>
#include <functional>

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
    // Replaces the table's file in one step with these entries as rows, the way the window of
    // that table stores a download; an entry a field rule refuses is left out and handed to
    // `refused` with the rule's message. Throws when the file cannot be written.
    static void replaceEntries(ListTable &table, CommandLine::Table which,
                               const QList<DownloadSession::Entry> &entries,
                               const std::function<void(const DownloadSession::Entry &entry,
                                                        const QString &message)> &refused);
};
