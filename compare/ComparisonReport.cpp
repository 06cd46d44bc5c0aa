/*
 * Turns the result of a comparison into German text. plainText puts the whole report together from
 * the other methods, which depend on their arguments alone and can also be used singly.
 */
#include "ComparisonReport.h"

#include <QStringList>

QString ComparisonReport::headline(const ListComparison::Result &result, Purpose purpose)
{
    // After an upload the table is the measure: with 30 rows of which 28 came back equal, this
    // gives "28 von 30 Einträgen bestätigt". The case after "von" differs from what entryWord
    // returns, so the word is chosen here.
    if (purpose == Purpose::ReadBack) {
        const QString total = result.tableRows == 1
                                  ? QStringLiteral("1 Eintrag")
                                  : QStringLiteral("%1 Einträgen").arg(result.tableRows);
        return QStringLiteral("%1 von %2 bestätigt").arg(result.equal).arg(total);
    }
    if (result.same())
        return QStringLiteral("Telefon und Tabelle stimmen überein: %1 %2")
            .arg(result.equal)
            .arg(entryWord(result.equal));
    return QStringLiteral("Telefon und Tabelle unterscheiden sich: %1 gleich, %2 nur im Telefon, "
                          "%3 nur in der Tabelle, %4 verschieden")
        .arg(result.equal)
        .arg(result.onlyPhone.size())
        .arg(result.onlyTable.size())
        .arg(result.differing.size());
}

QString ComparisonReport::groupTitle(Group group, qsizetype count)
{
    switch (group) {
    case Group::OnlyPhone:
        return QStringLiteral("Nur im Telefon (%1)").arg(count);
    case Group::OnlyTable:
        return QStringLiteral("Nur in der Tabelle (%1)").arg(count);
    case Group::Differing:
        // Falls through to the return below the switch, so that the function returns a text on
        // every path.
        break;
    }
    return QStringLiteral("Verschieden (%1)").arg(count);
}

QString ComparisonReport::entryText(const ListComparison::Row &row)
{
    // Both texts go into a single arg call. With two chained calls, a "%2" inside the key would be
    // taken for a placeholder and replaced by the value.
    return QStringLiteral("\"%1\", \"%2\"").arg(row.key, row.value);
}

QString ComparisonReport::rowNumberText(int row)
{
    // Rows count from 0 in the result, so row 0 becomes "Zeile 1".
    return QStringLiteral("Zeile %1").arg(row + 1);
}

QString ComparisonReport::plainText(const ListComparison::Result &result, Purpose purpose)
{
    QString out = headline(result, purpose) + QLatin1Char('\n');
    if (result.same())
        return out;
    // Once the lists differ, all three titles are printed, even for a group with no rows, which
    // then shows as "(0)".
    out += groupTitle(Group::OnlyPhone, result.onlyPhone.size()) + QLatin1Char('\n');
    for (const ListComparison::Row &row : result.onlyPhone)
        out += QStringLiteral("  ") + entryText(row) + QLatin1Char('\n');
    out += groupTitle(Group::OnlyTable, result.onlyTable.size()) + QLatin1Char('\n');
    for (const ListComparison::TableRow &row : result.onlyTable)
        out += QStringLiteral("  %1: %2\n").arg(rowNumberText(row.row), entryText(row.entry));
    out += groupTitle(Group::Differing, result.differing.size()) + QLatin1Char('\n');
    for (const ListComparison::Pair &pair : result.differing)
        out += QStringLiteral("  %1: %2, im Telefon %3\n")
                   .arg(rowNumberText(pair.row), entryText(pair.table), entryText(pair.phone));
    return out;
}

QString ComparisonReport::entryWord(qsizetype count)
{
    return count == 1 ? QStringLiteral("Eintrag") : QStringLiteral("Einträge");
}
