/*
 * Turns a sync plan into German text. plainText() puts the report together: where the comparison
 * starts from, then the counts and steps for the phone and for the table, then the conflicts with
 * their versions. The smaller functions each supply one phrase and keep no state, so they can be
 * used singly. Entries themselves are worded by ComparisonReport.
 */
#include "SyncReport.h"

#include "compare/ComparisonReport.h"

QString SyncReport::countsText(const QList<SyncMerge::Step> &steps)
{
    int added = 0;
    int changed = 0;
    int deleted = 0;
    for (const SyncMerge::Step &step : steps) {
        switch (step.change) {
        case SyncMerge::Change::Added:
            ++added;
            break;
        case SyncMerge::Change::Changed:
            ++changed;
            break;
        case SyncMerge::Change::Deleted:
            ++deleted;
            break;
        }
    }
    return QStringLiteral("%1 neu, %2 geändert, %3 gelöscht").arg(added).arg(changed).arg(deleted);
}

QString SyncReport::stepText(const SyncMerge::Step &step)
{
    switch (step.change) {
    case SyncMerge::Change::Added:
        return QStringLiteral("neu: %1").arg(ComparisonReport::entryText(step.after));
    case SyncMerge::Change::Changed:
        // Both texts go into one arg() call, which fills the places in a single pass. With two
        // chained calls, a "%2" inside the first entry would be replaced by the second.
        return QStringLiteral("geändert: %1 wird %2")
            .arg(ComparisonReport::entryText(step.before), ComparisonReport::entryText(step.after));
    case SyncMerge::Change::Deleted:
        // Deleted leaves the switch for the return below, which uses `before` because `after` is
        // empty for a deletion.
        break;
    }
    return QStringLiteral("gelöscht: %1").arg(ComparisonReport::entryText(step.before));
}

QString SyncReport::conflictTitle(const SyncMerge::Conflict &conflict)
{
    switch (conflict.kind) {
    case SyncMerge::ConflictKind::ChangedOnBoth:
        return QStringLiteral("im Telefon und in der Tabelle verschieden geändert");
    case SyncMerge::ConflictKind::ChangedPhoneDeletedTable:
        return QStringLiteral("im Telefon geändert, in der Tabelle gelöscht");
    case SyncMerge::ConflictKind::DeletedPhoneChangedTable:
        return QStringLiteral("im Telefon gelöscht, in der Tabelle geändert");
    case SyncMerge::ConflictKind::AddedOnBoth:
        return QStringLiteral("im Telefon und in der Tabelle verschieden neu");
    case SyncMerge::ConflictKind::PhoneUnsure:
        // Handled by the return after the switch, so the function ends with a text on every path.
        break;
    }
    return QStringLiteral("im Telefon anders, als zuletzt gesendet (das Hochladen brach ab)");
}

QString SyncReport::versionText(const std::optional<SyncMerge::Row> &row)
{
    // An absent row reads as deleted, which fits the phone's and the table's side of a conflict.
    return row ? ComparisonReport::entryText(*row) : QStringLiteral("gelöscht");
}

QString SyncReport::originText(const SyncMerge::Plan &plan, const QDateTime &taken)
{
    // Returns before `taken` is looked at, so the time matters only for a plan with an ancestor.
    if (!plan.hasAncestor)
        return QStringLiteral("Telefon und Tabelle wurden noch nie ausgetauscht: beide Listen "
                              "werden vereinigt, gleiche Einträge einmal.");
    const QString when = taken.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // Here `taken` is the time of the upload's mark, since SyncAncestor::read() takes the time
    // from the file it read.
    if (plan.phoneUnsure)
        return QStringLiteral("Das Hochladen vom %1 brach ab: was davon im Telefon fehlt, wird "
                              "erneut gesendet, nicht gelöscht.")
            .arg(when);
    return QStringLiteral("Verglichen mit dem Stand des letzten Austauschs vom %1.").arg(when);
}

QString SyncReport::plainText(const SyncMerge::Plan &plan, const QDateTime &taken)
{
    QString out = originText(plan, taken) + QLatin1Char('\n');
    // The counts line appears even without steps, as "Im Telefon: 0 neu, 0 geändert, 0 gelöscht".
    out += QStringLiteral("Im Telefon: %1\n").arg(countsText(plan.onPhone));
    for (const SyncMerge::Step &step : plan.onPhone)
        out += QStringLiteral("  ") + stepText(step) + QLatin1Char('\n');
    out += QStringLiteral("In der Tabelle: %1\n").arg(countsText(plan.inTable));
    for (const SyncMerge::Step &step : plan.inTable)
        out += QStringLiteral("  ") + stepText(step) + QLatin1Char('\n');
    out += QStringLiteral("Konflikte: %1\n").arg(plan.conflicts.size());
    // Conflicts keep the plan's order and are numbered from 1, so number 1 in the text is answered
    // by choices[0] in SyncMerge::Plan::merged().
    for (qsizetype i = 0; i < plan.conflicts.size(); ++i) {
        const SyncMerge::Conflict &conflict = plan.conflicts[i];
        out += QStringLiteral("  %1. %2\n").arg(i + 1).arg(conflictTitle(conflict));
        // An entry added on both sides has no earlier version. Without this test versionText()
        // would call it deleted.
        if (conflict.ancestor)
            out += QStringLiteral("     vorher:  %1\n").arg(versionText(conflict.ancestor));
        out += QStringLiteral("     Telefon: %1\n").arg(versionText(conflict.phone));
        out += QStringLiteral("     Tabelle: %1\n").arg(versionText(conflict.table));
    }
    return out;
}
