#pragma once

#include "SyncMerge.h"

#include <QDateTime>
#include <QString>

// The plan of a sync in German words, for the command line and the dialog alike.
class SyncReport
{
public:
    // "Im Telefon: 2 neu, 1 geändert, 0 gelöscht" and the same for the table.
    static QString countsText(const QList<SyncMerge::Step> &steps);
    static QString stepText(const SyncMerge::Step &step);
    // What the conflict is, e.g. "im Telefon geändert, in der Tabelle gelöscht".
    static QString conflictTitle(const SyncMerge::Conflict &conflict);
    // One side's version of a conflict's entry, or "gelöscht".
    static QString versionText(const std::optional<SyncMerge::Row> &row);
    // Where the plan comes from: the time of the last exchange, no ancestor, a broken-off upload.
    static QString originText(const SyncMerge::Plan &plan, const QDateTime &taken);
    // The whole plan, conflicts numbered from 1, each line ended by a line feed.
    static QString plainText(const SyncMerge::Plan &plan, const QDateTime &taken);
};
