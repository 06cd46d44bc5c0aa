#pragma once

#include "ContactRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

// What an import will do to the name list, worked out before anything is stored: each number
// the file holds, the name and number it will be stored as, and what was changed or why it is
// left out. The user (or the command line) sees summaryText() and then applies or drops it.
class ImportPlan
{
public:
    struct Entry
    {
        // What happened to the row, as the import window lists it.
        enum class Outcome { New, Cut, Adjusted, Skipped };

        ContactRecord source;
        QString wanted;             // the name fitted to the phone with its label, before the cut
        QString name;               // as it will be stored (cut, in the table's character set)
        QString number;             // digits as the phone dials them
        bool fromCompany = false;   // no person's name: the company's name is used
        bool separators = false;    // a "," or ";" in the name became a blank
        QString transliterated;     // characters written in Latin letters instead, each once
        QString dropped;            // symbols, emoji and the like left out of the name, each once
        bool nameCut = false;       // longer than the field; the cut name is stored
        bool numberChanged = false; // characters other than digits and spacing were dropped
        QString sameNumberAs;       // the name another row with this number already has
        QString skipReason;         // empty: the entry is added

        bool added() const { return skipReason.isEmpty(); }
        bool nameAdjusted() const
        {
            return fromCompany || separators || !transliterated.isEmpty() || !dropped.isEmpty();
        }
        // Skipped before adjusted before cut: the first that applies.
        Outcome outcome() const;
        // German, every fact that applies: "neu", "gekürzt", "angepasst, gekürzt",
        // "übersprungen: keine Rufnummer".
        QString outcomeText() const;
    };

    QString fileName; // shown in the summary
    QList<Entry> entries;
    QStringList problems; // what the reader could not read

    int addedCount() const;
    // Contacts the numbers came from; a contact with several numbers counts once.
    int contactCount() const;
    int skippedCount() const;

    // Values of the added entries in the name list's field order (name, number).
    QList<QStringList> rows() const;

    // The summary in German, one fact a line, for the dialog and the command line.
    QString summaryText() const;
};
