/*
 * Turns the conflicts of a merge plan into a list of choices in the same order, so that choice i
 * belongs to plan.conflicts[i]. A fixed policy answers for all at once; otherwise each conflict is
 * shown on err and its answer read from in. Stopping at a question gives up the choices already
 * made.
 */
#include "ConflictQuestion.h"

#include "Command.h"

#include "sync/SyncReport.h"

std::optional<QList<SyncMerge::Choice>> ConflictQuestion::settle(const SyncMerge::Plan &plan,
                                                                 CommandLine::ConflictPolicy policy,
                                                                 bool inIsTerminal, FILE *in,
                                                                 FILE *err)
{
    using Choice = SyncMerge::Choice;
    using Policy = CommandLine::ConflictPolicy;
    if (policy == Policy::Phone || policy == Policy::Table)
        return QList<Choice>(plan.conflicts.size(),
                             policy == Policy::Phone ? Choice::Phone : Choice::Table);
    // Must come before the terminal test: an empty list means settled, so a run from cron without
    // conflicts can go on.
    if (plan.conflicts.isEmpty())
        return QList<Choice>();
    if (!inIsTerminal)
        return std::nullopt;
    // Both entries can stay in the name list; the configuration holds a key once.
    const bool names = plan.kind == AdapterProtocol::Kind::NameList;
    QList<Choice> choices;
    for (qsizetype i = 0; i < plan.conflicts.size(); ++i) {
        const SyncMerge::Conflict &conflict = plan.conflicts[i];
        // The three texts go in with one arg() call, so a "%4" inside an entry is not taken for a
        // placeholder.
        Command::writeText(err,
                           QStringLiteral("Konflikt %1 von %2: %3\n  Telefon: %4\n  Tabelle: %5\n")
                               .arg(i + 1)
                               .arg(plan.conflicts.size())
                               .arg(SyncReport::conflictTitle(conflict),
                                    SyncReport::versionText(conflict.phone),
                                    SyncReport::versionText(conflict.table)));
        for (;;) {
            Command::writeText(
                err, names ? QStringLiteral("Übernehmen: [t]elefon, ta[b]elle, [e] beide "
                                            "behalten, [a]bbrechen? ")
                           : QStringLiteral("Übernehmen: [t]elefon, ta[b]elle, [a]bbrechen? "));
            char answer[64] = {};
            // End of input counts as stopping, or the loop would ask forever.
            if (!std::fgets(answer, sizeof answer, in))
                return std::nullopt;
            // Trimming takes off the line break. Only the single letter counts: "T" is accepted,
            // while "telefon" or an empty line brings the question again.
            const QString text = QString::fromLocal8Bit(answer).trimmed().toLower();
            if (text == QLatin1String("t")) {
                choices.append(Choice::Phone);
                break;
            }
            if (text == QLatin1String("b")) {
                choices.append(Choice::Table);
                break;
            }
            if (names && text == QLatin1String("e")) {
                choices.append(Choice::Both);
                break;
            }
            if (text == QLatin1String("a"))
                return std::nullopt;
        }
    }
    return choices;
}
