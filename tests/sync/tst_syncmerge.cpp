/*
 * Checks the three-way merge of ancestor, phone and table lists as a table of cases in a compact
 * text form. The helpers turn such text into rows and turn steps, conflicts and merged rows back
 * into text, so that each expectation can be read on one line. plan() computes the steps for each
 * side and the open conflicts; merged() then takes one choice per conflict and yields the final
 * list. Two further tests cover a missing choice and a large list of equal names.
 */
#include "sync/SyncMerge.h"

#include <QTest>

#include <stdexcept>

using Row = SyncMerge::Row;
using Kind = AdapterProtocol::Kind;

namespace {

// "Anna:1;Bert:2" is a list of two rows; "-" is no list at all.
QList<Row> rows(const QString &text)
{
    QList<Row> list;
    // Skipping empty parts makes "" an empty list instead of one row with an empty key.
    for (const QString &row : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The first colon splits the row, so "Bert:" has an empty value. Every row needs a colon:
        // without one, indexOf() gives -1 and both key and value become the whole text.
        const qsizetype colon = row.indexOf(QLatin1Char(':'));
        list.append({row.left(colon), row.mid(colon + 1)});
    }
    return list;
}

QString text(const Row &row)
{
    return row.key + QLatin1Char(':') + row.value;
}

// Writes the form that rows() reads and keeps the order, so comparing the text also checks where a
// merged row was placed.
QString text(const QList<Row> &list)
{
    QStringList parts;
    for (const Row &row : list)
        parts.append(text(row));
    return parts.join(QLatin1Char(';'));
}

// "+Anna:1" added, "-Anna:1" deleted, "~Anna:1>Anna:2" changed; space between steps.
QString text(const QList<SyncMerge::Step> &steps)
{
    QStringList parts;
    for (const SyncMerge::Step &step : steps) {
        switch (step.change) {
        case SyncMerge::Change::Added:
            parts.append(QLatin1Char('+') + text(step.after));
            break;
        case SyncMerge::Change::Deleted:
            parts.append(QLatin1Char('-') + text(step.before));
            break;
        case SyncMerge::Change::Changed:
            parts.append(QLatin1Char('~') + text(step.before) + QLatin1Char('>') +
                         text(step.after));
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

QString text(SyncMerge::ConflictKind kind)
{
    switch (kind) {
    case SyncMerge::ConflictKind::ChangedOnBoth:
        return QStringLiteral("beide-geändert");
    case SyncMerge::ConflictKind::ChangedPhoneDeletedTable:
        return QStringLiteral("telefon-geändert-tabelle-gelöscht");
    case SyncMerge::ConflictKind::DeletedPhoneChangedTable:
        return QStringLiteral("telefon-gelöscht-tabelle-geändert");
    case SyncMerge::ConflictKind::AddedOnBoth:
        return QStringLiteral("beide-neu");
    case SyncMerge::ConflictKind::PhoneUnsure:
        return QStringLiteral("telefon-unsicher");
    }
    return {};
}

// One letter answers one conflict, in the order of plan.conflicts. Any letter other than P or T
// counts as Both; the cases write B.
QList<SyncMerge::Choice> choices(const QString &letters)
{
    QList<SyncMerge::Choice> list;
    for (QChar letter : letters) {
        if (letter == QLatin1Char('P'))
            list.append(SyncMerge::Choice::Phone);
        else if (letter == QLatin1Char('T'))
            list.append(SyncMerge::Choice::Table);
        else
            list.append(SyncMerge::Choice::Both);
    }
    return list;
}

} // namespace

class TestSyncMerge : public QObject
{
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
    void anUndecidedConflictMergesNothing();
    void tenThousandRowsOfDuplicateNamesPairInOrder();
};

// The onPhone column lists what has to be done on the phone to take over the table's edits, and
// inTable the reverse. An entry added on the phone therefore appears under inTable. Conflicts
// appear in neither column, only by kind.
void TestSyncMerge::plan_data()
{
    QTest::addColumn<bool>("names");
    QTest::addColumn<QString>("ancestor");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("unsure");
    QTest::addColumn<QString>("onPhone");
    QTest::addColumn<QString>("inTable");
    QTest::addColumn<QString>("conflicts");
    QTest::addColumn<QString>("choices");
    QTest::addColumn<QString>("merged");

    const QString base = QStringLiteral("Anna:1;Bert:2;Carl:3");
    // clang-format off
    QTest::newRow("nothing changed") << true << base << base << base << false
        << "" << "" << "" << "" << base;
    QTest::newRow("added on the phone") << true << base << base + ";Dora:4" << base << false
        << "" << "+Dora:4" << "" << "" << base + ";Dora:4";
    // The merged list follows the table's order, so Dora stays in front. Rows that only the phone
    // has are put at the end, as in the case before.
    QTest::newRow("added in the table") << true << base << base << "Dora:4;" + base << false
        << "+Dora:4" << "" << "" << "" << "Dora:4;" + base;
    QTest::newRow("number changed on the phone") << true << base << "Anna:1;Bert:22;Carl:3" << base
        << false << "" << "~Bert:2>Bert:22" << "" << "" << "Anna:1;Bert:22;Carl:3";
    // In a name list a row can also be recognised by its number: Bert:2 and Berta:2 share the 2,
    // which makes this one change and not a deletion plus an addition.
    QTest::newRow("name changed in the table") << true << base << base << "Anna:1;Berta:2;Carl:3"
        << false << "~Bert:2>Berta:2" << "" << "" << "" << "Anna:1;Berta:2;Carl:3";
    QTest::newRow("deleted on the phone") << true << base << "Anna:1;Carl:3" << base << false
        << "" << "-Bert:2" << "" << "" << "Anna:1;Carl:3";
    QTest::newRow("deleted in the table") << true << base << base << "Anna:1;Carl:3" << false
        << "-Bert:2" << "" << "" << "" << "Anna:1;Carl:3";
    // The table changed Carl and added Dora, which are steps for the phone. The phone changed
    // Anna, deleted Bert and added Emil, which are steps for the table. The merge walks the
    // table's order, Anna:11, Carl:33, Dora:4, and then appends Emil:5.
    QTest::newRow("edits on both sides, different entries") << true << base
        << "Anna:11;Carl:3;Emil:5" << "Anna:1;Bert:2;Carl:33;Dora:4" << false
        << "~Carl:3>Carl:33 +Dora:4" << "~Anna:1>Anna:11 -Bert:2 +Emil:5" << "" << ""
        << "Anna:11;Carl:33;Dora:4;Emil:5";
    // Equal results on both sides need no step and no question, although both differ from the
    // ancestor.
    QTest::newRow("the same change on both sides") << true << base << "Anna:1;Bert:9;Carl:3"
        << "Anna:1;Bert:9;Carl:3" << false << "" << "" << "" << "" << "Anna:1;Bert:9;Carl:3";
    QTest::newRow("the same entry added on both sides") << true << base << base + ";Dora:4"
        << base + ";Dora:4" << false << "" << "" << "" << "" << base + ";Dora:4";
    QTest::newRow("deleted on both sides") << true << base << "Anna:1;Carl:3" << "Anna:1;Carl:3"
        << false << "" << "" << "" << "" << "Anna:1;Carl:3";
    QTest::newRow("changed on both, phone chosen") << true << base << "Anna:1;Bert:7;Carl:3"
        << "Anna:1;Bert:8;Carl:3" << false << "" << "" << "beide-geändert" << "P"
        << "Anna:1;Bert:7;Carl:3";
    QTest::newRow("changed on both, table chosen") << true << base << "Anna:1;Bert:7;Carl:3"
        << "Anna:1;Bert:8;Carl:3" << false << "" << "" << "beide-geändert" << "T"
        << "Anna:1;Bert:8;Carl:3";
    // Keeping both puts the phone's row directly behind the table's: Bert:8, then Bert:7, both
    // still before Carl.
    QTest::newRow("changed on both, both kept") << true << base << "Anna:1;Bert:7;Carl:3"
        << "Anna:1;Bert:8;Carl:3" << false << "" << "" << "beide-geändert" << "B"
        << "Anna:1;Bert:8;Bert:7;Carl:3";
    // The table no longer has a place for Bert, so the phone's row goes to the end, behind Carl.
    QTest::newRow("changed on the phone, deleted in the table, phone chosen") << true << base
        << "Anna:1;Bert:7;Carl:3" << "Anna:1;Carl:3" << false << "" << ""
        << "telefon-geändert-tabelle-gelöscht" << "P" << "Anna:1;Carl:3;Bert:7";
    QTest::newRow("changed on the phone, deleted in the table, table chosen") << true << base
        << "Anna:1;Bert:7;Carl:3" << "Anna:1;Carl:3" << false << "" << ""
        << "telefon-geändert-tabelle-gelöscht" << "T" << "Anna:1;Carl:3";
    // Choosing the phone here means choosing its deletion, so the table's Bert:8 disappears.
    QTest::newRow("deleted on the phone, changed in the table, phone chosen") << true << base
        << "Anna:1;Carl:3" << "Anna:1;Bert:8;Carl:3" << false << "" << ""
        << "telefon-gelöscht-tabelle-geändert" << "P" << "Anna:1;Carl:3";
    // With one side deleted there is only one row to keep, so Both yields the table's Bert:8
    // alone.
    QTest::newRow("deleted on the phone, changed in the table, both kept") << true << base
        << "Anna:1;Carl:3" << "Anna:1;Bert:8;Carl:3" << false << "" << ""
        << "telefon-gelöscht-tabelle-geändert" << "B" << "Anna:1;Bert:8;Carl:3";
    QTest::newRow("the same name added differently on both sides") << true << base
        << base + ";Dora:4" << base + ";Dora:5" << false << "" << "" << "beide-neu" << "B"
        << base + ";Dora:5;Dora:4";
    // Without an ancestor a missing row cannot be told from a deleted one, so nothing is deleted.
    // Anna:1 is the same on both sides and appears once; Bert:2 and Bert:9 both stay without a
    // conflict, since a name may occur twice.
    QTest::newRow("no ancestor: union, identical rows once") << true << "-"
        << "Anna:1;Bert:2;Emil:5" << "Anna:1;Bert:9;Dora:4" << false
        << "+Bert:9 +Dora:4" << "+Bert:2 +Emil:5" << "" << ""
        << "Anna:1;Bert:9;Dora:4;Bert:2;Emil:5";
    // An empty phone without an ancestor is simply filled. With an ancestor, the same empty phone
    // means that every row was deleted, as a later case shows.
    QTest::newRow("no ancestor, an empty phone") << true << "-" << "" << base << false
        << "+Anna:1 +Bert:2 +Carl:3" << "" << "" << "" << base;
    // Identical rows have to be paired first: Anna:1 finds itself, which leaves Anna:2 to pair
    // with Anna:3. Pairing by name alone could not tell which Anna changed.
    QTest::newRow("duplicate names: the changed one is found") << true << "Anna:1;Anna:2"
        << "Anna:1;Anna:3" << "Anna:1;Anna:2" << false << "" << "~Anna:2>Anna:3" << "" << ""
        << "Anna:1;Anna:3";
    QTest::newRow("duplicate names: one deleted in the table") << true << "Anna:1;Anna:2;Anna:3"
        << "Anna:1;Anna:2;Anna:3" << "Anna:1;Anna:3" << false << "-Anna:2" << "" << "" << ""
        << "Anna:1;Anna:3";
    QTest::newRow("all lists empty") << true << "" << "" << "" << false << "" << "" << "" << ""
        << "";
    QTest::newRow("phone emptied, table unchanged") << true << base << "" << base << false << ""
        << "-Anna:1 -Bert:2 -Carl:3" << "" << "" << "";
    QTest::newRow("table emptied, phone unchanged") << true << base << base << "" << false
        << "-Anna:1 -Bert:2 -Carl:3" << "" << "" << "" << "";
    // Blanks at the end of a name or number are no edit on either side, and the merged rows come
    // out without them.
    QTest::newRow("trailing blanks count for nothing") << true << base
        << "Anna :1 ;Bert:2;Carl:3" << "Anna:1;Bert:2  ;Carl:3" << false << "" << "" << "" << ""
        << base;
    // After a broken upload the ancestor is the list that was being sent. Rows missing on the
    // phone then count as not yet arrived and are sent again; with unsure false, a missing row is
    // a deletion for the table.
    QTest::newRow("upload broke off: missing rows are sent again") << true << base << "Anna:1"
        << base << true << "+Bert:2 +Carl:3" << "" << "" << "" << base;
    // Bert with an empty number may be a row cut short or a real edit, so it becomes a question
    // instead of a step. Carl is missing altogether and is sent without asking.
    QTest::newRow("upload broke off: a row cut short is asked about") << true << base
        << "Anna:1;Bert:" << base << true << "+Carl:3" << "" << "telefon-unsicher" << "T" << base;
    // Emil is not in the list that was being sent, so he cannot be a remnant of the upload and is
    // taken as an addition.
    QTest::newRow("upload broke off, a keypad entry since is kept") << true << base
        << "Anna:1;Emil:5" << base << true << "+Bert:2 +Carl:3" << "+Emil:5" << "" << ""
        << base + ";Emil:5";
    QTest::newRow("configuration by key") << false << "10:1;11:2;12:3" << "10:7;11:2;12:3"
        << "10:1;11:2;12:8" << false << "~12:3>12:8" << "~10:1>10:7" << "" << ""
        << "10:7;11:2;12:8";
    QTest::newRow("configuration: one key changed on both") << false << "10:1;11:2"
        << "10:7;11:2" << "10:8;11:2" << false << "" << "" << "beide-geändert" << "T"
        << "10:8;11:2";
    // A configuration is matched by key only. Keys 10 and 11 share the value 1, yet the table's
    // change to 11 must not be paired with 10, as equal numbers would allow in a name list.
    QTest::newRow("configuration: equal values do not pair other keys") << false << "10:1;11:1"
        << "10:1;11:1" << "10:1;11:2" << false << "~11:1>11:2" << "" << "" << "" << "10:1;11:2";
    // Unlike two equal names, a key can hold one value only, so differing values without an
    // ancestor are a conflict and not a union.
    QTest::newRow("configuration without ancestor: one key differing") << false << "-"
        << "10:1;11:2" << "10:1;11:3" << false << "" << "" << "beide-neu" << "P" << "10:1;11:2";
    // clang-format on
}

void TestSyncMerge::plan()
{
    QFETCH(bool, names);
    QFETCH(QString, ancestor);
    QFETCH(QString, phone);
    QFETCH(QString, table);
    QFETCH(bool, unsure);
    // "-" gives no ancestor at all, while "" gives an ancestor with no rows. The merge treats
    // these differently, so the two must not be confused when adding a case.
    const std::optional<QList<Row>> ancestorRows =
        ancestor == QLatin1String("-") ? std::nullopt : std::optional(rows(ancestor));
    const SyncMerge::Plan plan = SyncMerge::plan(names ? Kind::NameList : Kind::Configuration,
                                                 ancestorRows, rows(phone), rows(table), unsure);

    QCOMPARE(plan.hasAncestor, ancestorRows.has_value());
    QTEST(text(plan.onPhone), "onPhone");
    QTEST(text(plan.inTable), "inTable");
    QStringList conflicts;
    for (const SyncMerge::Conflict &conflict : plan.conflicts)
        conflicts.append(text(conflict.kind));
    QTEST(conflicts.join(QLatin1Char(' ')), "conflicts");
    QFETCH(QString, choices);
    // The fetched string has the same name as the helper function and hides it, hence the leading
    // "::". For cases without conflicts the list of choices is empty, and merged() must accept
    // that.
    QTEST(text(plan.merged(::choices(choices))), "merged");
}

void TestSyncMerge::anUndecidedConflictMergesNothing()
{
    const SyncMerge::Plan plan =
        SyncMerge::plan(Kind::NameList, rows("Anna:1"), rows("Anna:2"), rows("Anna:3"));
    QCOMPARE(plan.conflicts.size(), 1);
    // All three sides must be present before they are dereferenced below; a side that deleted its
    // row would have none.
    QVERIFY(plan.conflicts[0].ancestor && plan.conflicts[0].phone && plan.conflicts[0].table);
    QCOMPARE(text(*plan.conflicts[0].ancestor), QStringLiteral("Anna:1"));
    QCOMPARE(text(*plan.conflicts[0].phone), QStringLiteral("Anna:2"));
    QCOMPARE(text(*plan.conflicts[0].table), QStringLiteral("Anna:3"));
    // One conflict and no choice: merged() has to throw rather than pick a side silently.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, plan.merged());
}

// Many rows of one name: each is paired with its own, so one change is one change.
void TestSyncMerge::tenThousandRowsOfDuplicateNamesPairInOrder()
{
    // Names are all equal but numbers are unique, from 100000 to 109999, so the number alone
    // identifies a row.
    QList<Row> ancestor;
    for (int i = 0; i < 10000; ++i)
        ancestor.append({QStringLiteral("Anna"), QString::number(100000 + i)});
    QList<Row> phone = ancestor;
    // Row 5000 held 105000 and is the only edit on the phone. Removing index 9000 from the table
    // takes out 109000. A pairing that slipped by one would report thousands of steps instead of
    // these two.
    phone[5000].value = QStringLiteral("7");
    QList<Row> table = ancestor;
    table.removeAt(9000);
    const SyncMerge::Plan plan = SyncMerge::plan(Kind::NameList, ancestor, phone, table);
    QCOMPARE(text(plan.inTable), QStringLiteral("~Anna:105000>Anna:7"));
    QCOMPARE(text(plan.onPhone), QStringLiteral("-Anna:109000"));
    QVERIFY(plan.conflicts.isEmpty());
    // The change keeps the count and the deletion takes one from 10000.
    QCOMPARE(plan.merged().size(), 9999);
}

QTEST_GUILESS_MAIN(TestSyncMerge)
#include "tst_syncmerge.moc"
