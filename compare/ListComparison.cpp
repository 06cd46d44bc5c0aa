/*
 * Matches two lists of rows one to one and divides them into equal, differing and one-sided rows.
 * tableRows() yields the table's rows in the form the phone would store; compare() trims both
 * inputs, has pair() assign partners and then classifies by them. pair() runs pairBy() repeatedly
 * over the same partner and taken lists, so a later, looser pass sees only what the stricter ones
 * left over.
 */
#include "ListComparison.h"

#include "storage/ListFields.h"
#include "storage/ListTable.h"

#include <QHash>
#include <functional>

namespace {

using Row = ListComparison::Row;

// Takes off only U+0020, so a tab or an inner blank stays: "Anna  " shrinks from 6 to 4
// characters, and a text of blanks alone becomes empty.
QString withoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

// Pairs each unpaired table row, in table order, with the first unpaired phone row of the same
// match key; an empty match key pairs nothing, so rows do not meet over a blank field.
void pairBy(const QList<Row> &table, const QList<Row> &phone, QList<int> &partner,
            QList<bool> &phoneTaken, const std::function<QString(const Row &)> &matchKey)
{
    QHash<QString, QList<int>> waiting;
    // Walking backwards and prepending leaves each list ascending: a key held by phone rows 1 and
    // 4 gives [4], then [1, 4], and takeFirst() below hands out 1.
    for (qsizetype i = phone.size() - 1; i >= 0; --i) {
        if (phoneTaken[i])
            continue;
        const QString key = matchKey(phone[i]);
        if (!key.isEmpty())
            waiting[key].prepend(int(i));
    }
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (partner[i] >= 0)
            continue;
        const QString key = matchKey(table[i]);
        if (key.isEmpty())
            continue;
        auto found = waiting.find(key);
        if (found == waiting.end() || found->isEmpty())
            continue;
        partner[i] = found->takeFirst();
        phoneTaken[partner[i]] = true;
    }
}

// Name and value joined by a character neither can hold after the conversion.
QString wholeRow(const Row &row)
{
    // The closing bar keeps this key from being empty, which pairBy() would skip, so two rows with
    // both fields blank still pair as equal.
    return row.key + QChar(0) + row.value + QLatin1Char('|');
}

} // namespace

Row ListComparison::normalised(const Row &row)
{
    return {withoutTrailingBlanks(row.key), withoutTrailingBlanks(row.value)};
}

QList<int> ListComparison::pair(AdapterProtocol::Kind kind, const QList<Row> &left,
                                const QList<Row> &right)
{
    QList<int> partner(left.size(), -1);
    QList<bool> rightTaken(right.size(), false);
    // Whole rows must go first: with Anna/1, Anna/2 against Anna/2, Anna/1, pairing by name at
    // once would join 0 with 0 and 1 with 1 and report two differences where there are none.
    pairBy(left, right, partner, rightTaken, &wholeRow);
    pairBy(left, right, partner, rightTaken, [](const Row &row) { return row.key; });
    // Catches a renamed entry by its number. Configuration rows skip this pass, since unrelated
    // keys can hold the same value.
    if (kind == AdapterProtocol::Kind::NameList)
        pairBy(left, right, partner, rightTaken, [](const Row &row) { return row.value; });
    return partner;
}

QList<Row> ListComparison::tableRows(const ListTable &table, AdapterProtocol::Kind kind)
{
    const int name = table.fieldIndex(ListFields::kName);
    const int telefon = table.fieldIndex(ListFields::kTelefon);
    const ListTable::Codec codec = table.codec();
    QList<Row> rows;
    const int count = table.rowCount();
    rows.reserve(count);
    for (int row = 0; row < count; ++row) {
        auto [key, value] = AdapterProtocol::asStored(
            kind, table.value(row, name), table.value(row, telefon), codec.toTable, codec.toScreen);
        rows.append({std::move(key), std::move(value)});
    }
    return rows;
}

ListComparison::Result ListComparison::compare(AdapterProtocol::Kind kind,
                                               const QList<Row> &tableIn, const QList<Row> &phoneIn)
{
    QList<Row> table;
    for (const Row &row : tableIn)
        table.append(normalised(row));
    QList<Row> phone;
    for (const Row &row : phoneIn)
        phone.append(normalised(row));

    const QList<int> partner = pair(kind, table, phone);
    // pair() returns only the table's side, so the phone's side is marked again here to find the
    // rows left without a partner.
    QList<bool> phoneTaken(phone.size(), false);
    for (int index : partner) {
        if (index >= 0)
            phoneTaken[index] = true;
    }

    Result result;
    result.kind = kind;
    result.tableRows = int(table.size());
    result.phoneRows = int(phone.size());
    // A table row lands in exactly one of equal, onlyTable and differing, so these add up to
    // tableRows; equal, differing and onlyPhone add up to phoneRows.
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (partner[i] < 0)
            result.onlyTable.append({int(i), table[i]});
        else if (table[i] == phone[partner[i]])
            ++result.equal;
        else
            result.differing.append({int(i), table[i], phone[partner[i]]});
    }
    for (qsizetype i = 0; i < phone.size(); ++i) {
        if (!phoneTaken[i])
            result.onlyPhone.append(phone[i]);
    }
    return result;
}
