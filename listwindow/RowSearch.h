#pragma once

#include <QString>
#include <functional>

// Finds the row holding a text as a German reader looks for it: without regard to case, and with
// the umlauts and the sharp s the same as their spellings in two letters (ä = ae, ö = oe,
// ü = ue, ß = ss), whichever of the two the query or the row uses.
class RowSearch
{
public:
    enum class Direction { Forward, Backward };

    // The text of one cell, row and column counted from 0.
    using CellText = std::function<QString(int row, int column)>;

    struct Match
    {
        int row = -1; // -1: no row holds the query
        int column = -1;
    };

    // Both spellings brought to one: lower case, umlauts and sharp s written out.
    static QString fold(const QString &text);

    // Walks the rows from `from` in the direction, wrapping around the ends; `from` itself is
    // looked at first when includeFrom, else last. An empty query matches nothing.
    static Match find(const QString &query, int rowCount, int columnCount, const CellText &cell,
                      int from, Direction direction, bool includeFrom);
};
