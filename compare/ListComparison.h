#pragma once

#include "link/AdapterProtocol.h"
#include "link/DownloadSession.h"

#include <QList>

class ListTable;

// The table against the list read from the phone, compared as the phone stores the rows: each
// field as the upload's record line carries it and the reply brings it back (a character the
// table's code page lacks arrives as "?"), trailing blanks ignored as the table and the protocol
// cut them. Rows are paired equal ones first, then by the same name, then by the same number,
// each in table order; the configuration pairs by key.
class ListComparison
{
public:
    using Row = DownloadSession::Entry;

    struct TableRow
    {
        int row = 0; // in table order, from 0
        Row entry;
    };
    struct Pair
    {
        int row = 0; // the table's row, from 0
        Row table;
        Row phone;
    };
    struct Result
    {
        AdapterProtocol::Kind kind = AdapterProtocol::Kind::NameList;
        int tableRows = 0;
        int phoneRows = 0;
        int equal = 0;
        QList<Row> onlyPhone; // in the phone's order
        QList<TableRow> onlyTable;
        QList<Pair> differing; // in table order

        bool same() const
        {
            return onlyPhone.isEmpty() && onlyTable.isEmpty() && differing.isEmpty();
        }
    };

    // Every row of the open table, key and value as the phone would store them after an upload.
    static QList<Row> tableRows(const ListTable &table, AdapterProtocol::Kind kind);

    static Result compare(AdapterProtocol::Kind kind, const QList<Row> &table,
                          const QList<Row> &phone);

    // Trailing blanks taken off both fields, as the table and the protocol cut them.
    static Row normalised(const Row &row);
    // For each row of `left`, the index of its partner in `right` or -1, paired as compare()
    // pairs the table with the phone's list. Both lists are taken as normalised already.
    static QList<int> pair(AdapterProtocol::Kind kind, const QList<Row> &left,
                           const QList<Row> &right);
};
