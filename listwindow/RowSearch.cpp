/*
 * Folds the query once and each visited cell in turn, then tests for containment, so a hit may lie
 * anywhere inside a cell's text.
 */
#include "RowSearch.h"

QString RowSearch::fold(const QString &text)
{
    const QString folded = text.toCaseFolded();
    QString out;
    out.reserve(folded.size() + 4);
    for (const QChar c : folded) {
        switch (c.unicode()) {
        case u'ä':
            out += QLatin1String("ae");
            break;
        case u'ö':
            out += QLatin1String("oe");
            break;
        case u'ü':
            out += QLatin1String("ue");
            break;
        case u'ß':
            out += QLatin1String("ss");
            break;
        default:
            out += c;
        }
    }
    return out;
}

RowSearch::Match RowSearch::find(const QString &query, int rowCount, int columnCount,
                                 const CellText &cell, int from, Direction direction,
                                 bool includeFrom)
{
    const QString wanted = fold(query);
    // An empty string is contained in every text, and zero rows would make the modulo below divide
    // by zero.
    if (wanted.isEmpty() || rowCount <= 0)
        return {};
    from = qBound(0, from, rowCount - 1);
    // Backward is a step of rowCount - 1 modulo rowCount, so the remainder never goes negative:
    // with 5 rows, row 0 leads to (0 + 4) % 5 = 4.
    const int step = direction == Direction::Forward ? 1 : rowCount - 1;
    int row = includeFrom ? from : (from + step) % rowCount;
    for (int visited = 0; visited < rowCount; ++visited, row = (row + step) % rowCount) {
        for (int column = 0; column < columnCount; ++column) {
            if (fold(cell(row, column)).contains(wanted))
                return {row, column};
        }
    }
    return {};
}
