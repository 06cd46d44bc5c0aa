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
    // Set when the file is no address book the reader can take (a header naming no number
    // column, say): then nothing of it is imported, whatever records holds. A German clause
    // that completes "Die Datei lässt sich nicht importieren: ...".
    QString refusal;
    int unlistedProblems = 0; // problems past kMaxProblems, only counted

    // A phone's name list is far smaller; the limit keeps memory bounded on any file.
    static constexpr int kMaxRecords = 100000;
    // No person has more; a contact with more numbers is a broken or hostile file, not a
    // reason to fill the name list with one name.
    static constexpr int kMaxNumbersPerContact = 50;
    // Longer than any name or number the phone could take; it keeps every message that quotes
    // an input value short.
    static constexpr int kMaxValueLength = 60;
    static constexpr int kMaxProblems = 50;

    // Stores the record with its values clipped; false (and truncated) once kMaxRecords is
    // reached.
    bool add(ContactRecord record);
    void addProblem(const QString &problem);
    // Reports a contact left out for holding more than kMaxNumbersPerContact numbers.
    void skipContactWithTooManyNumbers(int line, const QString &name, qsizetype numbers);
    // Adds the lines that say which limits the file reached; call once, after reading.
    void finish();

    // The value cut to kMaxValueLength characters, "…" marking the cut.
    static QString clipped(const QString &value);
};
