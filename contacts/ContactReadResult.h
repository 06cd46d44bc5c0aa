#pragma once

#include "ContactRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a reader found in a file: the numbers in file order, and what it could not read.
struct ContactReadResult
{
    QList<ContactRecord> records;
    QStringList problems;   // German, one line each, e.g. "Zeile 12: Karte ohne END:VCARD"
    bool truncated = false; // stopped at kMaxRecords

    // A phone's name list is far smaller; the limit keeps memory bounded on any file.
    static constexpr int kMaxRecords = 100000;
};
