#pragma once

#include "ListComparison.h"

#include <QString>

// The German words for a comparison, shared by the dialog and the command line: a headline, the
// three groups with their counts, and one text per row.
class ComparisonReport
{
public:
    enum class Purpose {
        Compare,  // the user asked how the phone's list differs from the table
        ReadBack, // the list was read back after an upload of the table
    };
    enum class Group { OnlyPhone, OnlyTable, Differing };

    // ReadBack: "30 von 30 Einträgen bestätigt"; Compare: whether the two agree, with counts.
    static QString headline(const ListComparison::Result &result, Purpose purpose);
    // "Nur im Telefon (2)", "Nur in der Tabelle (1)", "Verschieden (3)".
    static QString groupTitle(Group group, qsizetype count);
    // A row's two fields, quoted so that blanks show: "Anna Müller", "0301234567".
    static QString entryText(const ListComparison::Row &row);
    // "Eintrag" for one, "Einträge" for any other count.
    static QString entryWord(qsizetype count);
    // "Zeile 3": a table row as the grid counts it, from 1.
    static QString rowNumberText(int row);
    // The whole report for the command line: the headline, then, when they differ, each group
    // with its rows indented, one a line.
    static QString plainText(const ListComparison::Result &result, Purpose purpose);
};
