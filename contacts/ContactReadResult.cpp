/*
 * Collects a reader's records and problems under fixed limits, so that a broken file cannot grow
 * the result without bound. Records go in through add() and complaints through addProblem();
 * finish() then turns the counters they leave behind into closing lines.
 */
#include "ContactReadResult.h"

bool ContactReadResult::add(ContactRecord record)
{
    // It takes one record too many to set truncated; a file with exactly kMaxRecords numbers does
    // not count as cut.
    if (records.size() >= kMaxRecords) {
        truncated = true;
        return false;
    }
    record.name = clipped(record.name);
    record.label = clipped(record.label);
    record.number = clipped(record.number);
    record.company = clipped(record.company);
    records.append(std::move(record));
    return true;
}

void ContactReadResult::addProblem(const QString &problem)
{
    if (problems.size() < kMaxProblems)
        problems.append(problem);
    else
        ++unlistedProblems;
}

void ContactReadResult::skipContactWithTooManyNumbers(int line, const QString &name,
                                                      qsizetype numbers)
{
    addProblem(QStringLiteral("Zeile %1: \"%2\" hat %3 Rufnummern, mehr als %4; der Kontakt wird "
                              "übersprungen.")
                   .arg(line)
                   .arg(clipped(name))
                   .arg(numbers)
                   .arg(kMaxNumbersPerContact));
}

void ContactReadResult::finish()
{
    // Appended directly, past the cap in addProblem(): 57 problems give 50 listed lines and one
    // that counts 7.
    if (unlistedProblems > 0)
        problems.append(
            QStringLiteral("… und %1 weitere Stellen dieser Art.").arg(unlistedProblems));
    if (truncated)
        problems.append(QStringLiteral("Die Datei enthält mehr als %1 Rufnummern; nur die "
                                       "ersten %1 werden gelesen.")
                            .arg(kMaxRecords));
}

QString ContactReadResult::clipped(const QString &value)
{
    if (value.size() <= kMaxValueLength)
        return value;
    qsizetype cut = kMaxValueLength;
    // A pair split at the limit leaves 59 units before the "…".
    if (value.at(cut - 1).isHighSurrogate())
        --cut; // never half a character
    return value.first(cut) + QChar(0x2026);
}
