#pragma once

#include "link/AdapterProtocol.h"

#include <QList>
#include <QString>

class ListTable;

// What the phone will not take, or will take differently, from a table about to be uploaded:
// values longer than their field, a separator of the adapter's lines in a key, an empty key,
// characters the edit mask or the character set of the line does not allow, control characters,
// rows (for the configuration: keys) that stand twice, and a table without rows, whose upload
// leaves the phone's list empty. The upload itself is not changed by it; the caller decides
// whether to go on.
class UploadCheck
{
public:
    enum class Problem {
        TooLong,
        Separator,
        EmptyKey,
        Mask,
        Control,
        CharacterSet,
        Duplicate,
        EmptyTable
    };

    struct Row
    {
        QString key;
        QString value;
        QString name; // how the findings name the row; the key when empty
    };

    struct Finding
    {
        Problem problem = Problem::TooLong;
        int row = 0;  // counted from 0; -1 for the table as a whole
        QString text; // the German line, naming the row by its number (from 1) and name
    };

    // The rows of the open table, with the name the grid shows for each: the name, or in the
    // configuration the description of the key.
    static QList<Row> rowsOf(const ListTable &table);

    // Checks rows against the table's fields (sizes, edit mask) and its character set.
    static QList<Finding> check(AdapterProtocol::Kind kind, const ListTable &table,
                                const QList<Row> &rows);
    static QList<Finding> check(AdapterProtocol::Kind kind, const ListTable &table);

    // One line above the findings: how many of the rows are concerned.
    static QString summary(const QList<Finding> &findings, int rowCount);
};
