#pragma once

#include "link/AdapterProtocol.h"
#include "link/DownloadSession.h"

#include <QByteArray>
#include <QList>
#include <QString>

class ListTable;

// The table of each kind of list as every exchange with the phone uses it: its name and file,
// the word that counts its rows, its fields, the record lines an upload sends from it and the
// entries a download stores into it.
class ExchangeTable
{
public:
    static QString tableName(AdapterProtocol::Kind kind); // "namen" or "Konfig"
    static QString tablePath(const QString &directory, AdapterProtocol::Kind kind);
    static QString unit(AdapterProtocol::Kind kind); // "Namen" or "Einträge"

    // The fields without the windows' handlers: a run without windows shows no description.
    static void setUpFields(ListTable &table, AdapterProtocol::Kind kind);

    // The record lines of every row of the table, walked from the first row to the last as the
    // grid's cursor walks them (it stays at the end); none when the table is not open.
    static QList<QByteArray> recordLines(AdapterProtocol::Kind kind, ListTable &table);

    // Replaces the table's file in one step with the downloaded entries as rows; an entry a
    // field rule refuses is left out and handed to `refused` with the rule's message. Throws
    // when the file cannot be written.
    static void replaceEntries(ListTable &table, const QList<DownloadSession::Entry> &entries,
                               const std::function<void(const DownloadSession::Entry &entry,
                                                        const QString &message)> &refused);
};
