/*
 * Derives the counts, the table rows and the German report from the entries of a plan, anew on
 * each call and without changing the plan. An entry is added as long as its skip reason is empty,
 * and that test decides between the rows to store and the skipped ones throughout. outcome() gives
 * a row a single state, while the texts name each change that applies, so a name both adjusted and
 * cut appears in two sections of the summary.
 */
#include "ImportPlan.h"

#include <QSet>
#include <utility>

int ImportPlan::addedCount() const
{
    int n = 0;
    for (const Entry &e : entries)
        n += e.added() ? 1 : 0;
    return n;
}

int ImportPlan::contactCount() const
{
    // A reader gives each number of a contact the line where the contact starts; the name
    // cannot tell them apart, since each number's row may carry its kind ("Anna (mobil)").
    // Without a line, the name is all there is.
    QSet<std::pair<int, QString>> contacts;
    for (const Entry &e : entries)
        contacts.insert({e.source.line, e.source.line > 0 ? QString() : e.source.name});
    return int(contacts.size());
}

int ImportPlan::skippedCount() const
{
    // Taken as the remainder, so added and skipped together always make up the number of entries.
    return int(entries.size()) - addedCount();
}

QList<QStringList> ImportPlan::rows() const
{
    QList<QStringList> rows;
    rows.reserve(addedCount());
    for (const Entry &e : entries) {
        if (e.added())
            rows.append({e.name, e.number});
    }
    return rows;
}

namespace {

QString where(const ImportPlan::Entry &e)
{
    // Without a line number only the indent remains, so the lines of a section still align.
    return e.source.line > 0 ? QStringLiteral("  Zeile %1: ").arg(e.source.line)
                             : QStringLiteral("  ");
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

void section(QString &out, const QString &title, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    // The chained arg() calls need a title without place markers: a "%2" in it would be replaced
    // by the number of lines.
    out += QStringLiteral("\n%1 (%2):\n").arg(title).arg(lines.size());
    for (const QString &line : lines)
        out += line + u'\n';
}

// What was changed in a name, each fact in a few words.
QStringList adjustments(const ImportPlan::Entry &e)
{
    QStringList facts;
    if (e.fromCompany)
        facts.append(QStringLiteral("Firma als Name"));
    if (e.separators)
        facts.append(QStringLiteral("\",\" und \";\" durch Leerzeichen ersetzt"));
    if (!e.transliterated.isEmpty())
        facts.append(QStringLiteral("umschrieben: ") + e.transliterated);
    if (!e.dropped.isEmpty())
        facts.append(QStringLiteral("weggelassen: ") + e.dropped);
    return facts;
}

} // namespace

ImportPlan::Entry::Outcome ImportPlan::Entry::outcome() const
{
    if (!added())
        return Outcome::Skipped;
    if (nameAdjusted() || numberChanged)
        return Outcome::Adjusted;
    if (nameCut)
        return Outcome::Cut;
    return Outcome::New;
}

QString ImportPlan::Entry::outcomeText() const
{
    if (!added())
        return QStringLiteral("übersprungen: ") + skipReason;
    QStringList words;
    // Changes to the name and to the number share this one word; only summaryText() tells them
    // apart.
    if (nameAdjusted() || numberChanged)
        words.append(QStringLiteral("angepasst"));
    if (nameCut)
        words.append(QStringLiteral("gekürzt"));
    return words.isEmpty() ? QStringLiteral("neu") : words.join(QStringLiteral(", "));
}

QString ImportPlan::summaryText() const
{
    QStringList cut, adjusted, changed, sameNumber, skipped;
    for (const Entry &e : entries) {
        if (!e.added()) {
            // An entry can be skipped without a name to store; the name from the file then shows
            // which row is meant.
            const QString shown = e.name.isEmpty() ? quoted(e.source.name) : quoted(e.name);
            skipped.append(where(e) + shown + (e.number.isEmpty() ? QString() : u' ' + e.number) +
                           QStringLiteral(": ") + e.skipReason);
            continue;
        }
        // This test and the three below are independent, so one entry can add a line to several
        // lists. When the company serves as the name, it must also stand on the left, since it is
        // the text that was adjusted.
        if (e.nameAdjusted())
            adjusted.append(where(e) + quoted(e.fromCompany ? e.source.company : e.source.name) +
                            QStringLiteral(" wird zu ") + quoted(e.name) + QStringLiteral(" (") +
                            adjustments(e).join(QStringLiteral("; ")) + u')');
        // Starts from the wanted name, not the one in the file, so that this line shows the cut
        // alone; other changes are in the list above.
        if (e.nameCut)
            cut.append(where(e) + quoted(e.wanted) + QStringLiteral(" wird zu ") + quoted(e.name));
        if (e.numberChanged)
            changed.append(where(e) + quoted(e.source.number) + QStringLiteral(" wird zu ") +
                           e.number);
        if (!e.sameNumberAs.isEmpty())
            sameNumber.append(where(e) + quoted(e.name) + u' ' + e.number +
                              QStringLiteral(": gleiche Rufnummer wie ") + quoted(e.sameNumberAs));
    }

    // One contact with three numbers, one of them skipped, reads "1 Kontakt mit 3 Rufnummern
    // gelesen, 2 werden hinzugefügt, 1 übersprungen".
    const int contacts = contactCount();
    const auto numbers = entries.size();
    // One pass over all values: a file name holding "%2" stays as it is.
    QString out =
        QStringLiteral("Import aus %1: %2 %3 mit %4 %5 gelesen, %6 werden hinzugefügt, "
                       "%7 übersprungen.\n")
            .arg(quoted(fileName), QString::number(contacts),
                 contacts == 1 ? QStringLiteral("Kontakt") : QStringLiteral("Kontakte"),
                 QString::number(numbers),
                 numbers == 1 ? QStringLiteral("Rufnummer") : QStringLiteral("Rufnummern"),
                 QString::number(addedCount()), QString::number(skippedCount()));
    // section() leaves out empty lists, so a plan with nothing to report consists of the first
    // line alone.
    section(out, QStringLiteral("Namen angepasst"), adjusted);
    section(out, QStringLiteral("Namen auf 20 Zeichen gekürzt"), cut);
    section(out, QStringLiteral("Rufnummer angepasst"), changed);
    section(out, QStringLiteral("Rufnummer schon unter anderem Namen"), sameNumber);
    section(out, QStringLiteral("Übersprungen"), skipped);
    QStringList problemLines;
    for (const QString &p : problems)
        problemLines.append(QStringLiteral("  ") + p);
    section(out, QStringLiteral("Nicht lesbar"), problemLines);
    return out;
}
