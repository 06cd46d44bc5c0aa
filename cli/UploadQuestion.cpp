/*
 * Decides whether an upload goes ahead despite findings. Without any it agrees silently. Otherwise
 * it prints them all before it looks at force, so they show even in a forced run; only without
 * force does the terminal count, and then the answer.
 */
#include "UploadQuestion.h"

#include "Command.h"

#include <QDir>

bool UploadQuestion::goOn(const QList<UploadCheck::Finding> &findings, int rowCount,
                          const QString &tablePath, bool force, bool inIsTerminal, FILE *in,
                          FILE *err)
{
    if (findings.isEmpty())
        return true;
    QString text =
        QStringLiteral("velkaro: \"%1\": %2\n")
            .arg(QDir::toNativeSeparators(tablePath), UploadCheck::summary(findings, rowCount));
    for (const UploadCheck::Finding &finding : findings)
        text += QStringLiteral("  ") + finding.text + QLatin1Char('\n');
    Command::writeText(err, text);
    if (force)
        return true;
    if (!inIsTerminal) {
        Command::writeText(
            err, QStringLiteral("velkaro: Es wurde nichts gesendet; mit --trotzdem wird die "
                                "Tabelle dennoch hochgeladen.\n"));
        return false;
    }
    Command::writeText(err, QStringLiteral("Trotzdem hochladen? [j/N] "));
    char answer[64] = {};
    // End of input counts as no, and so does a bare Enter. Blanks and case don't matter: " Ja" is
    // a yes.
    const bool yes = std::fgets(answer, sizeof answer, in) &&
                     QString::fromLocal8Bit(answer).trimmed().toLower().startsWith(u'j');
    if (!yes)
        Command::writeText(err, QStringLiteral("velkaro: Es wurde nichts gesendet.\n"));
    return yes;
}
