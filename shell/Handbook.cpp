/*
 * Finds the handbook's folder, turns a chapter into a file URL inside it and hands that to the
 * desktop. Opening goes through the URL and that through the folder search, so the disk is
 * searched anew each time and a missing handbook throws before a browser is asked for.
 */
#include "shell/Handbook.h"

#include "settings/ProgramDir.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <stdexcept>

namespace {

constexpr char kBesideProgram[] = "docs/handbuch";
constexpr char kFirstPage[] = "index.html";

bool holdsHandbook(const QString &folder)
{
    // The first page stands for the whole handbook: without it a folder is passed over, whatever
    // else it holds.
    return QFileInfo(QDir(folder).filePath(QString::fromLatin1(kFirstPage))).isFile();
}

} // namespace

QString Handbook::folder()
{
    const QString beside = ProgramDir::filePath(QString::fromLatin1(kBesideProgram));
    if (holdsHandbook(beside))
        return beside;
    // A program run from a build folder that was never given its copy still finds its sources.
    const QString sources = QStringLiteral(VELKARO_HANDBOOK_SOURCE);
    if (holdsHandbook(sources))
        return sources;
    return {};
}

QUrl Handbook::url(const QString &chapter)
{
    const QString dir = folder();
    if (dir.isEmpty()) {
        throw std::runtime_error(
            QStringLiteral("Das Handbuch ist nicht zu finden: %1 fehlt")
                .arg(ProgramDir::filePath(QString::fromLatin1(kBesideProgram)) + QLatin1Char('/') +
                     QString::fromLatin1(kFirstPage))
                .toStdString());
    }
    // Split before the URL is built, as fromLocalFile takes "#" for part of the file name:
    // "uebertragen.html#pruefung" becomes page "uebertragen.html" and fragment "pruefung".
    const qsizetype hash = chapter.indexOf(QLatin1Char('#'));
    const QString page = hash < 0 ? chapter : chapter.left(hash);
    QUrl url = QUrl::fromLocalFile(QDir(dir).absoluteFilePath(page));
    if (hash >= 0)
        url.setFragment(chapter.mid(hash + 1));
    return url;
}

void Handbook::open(const QString &chapter)
{
    const QUrl page = url(chapter);
    if (!QDesktopServices::openUrl(page)) {
        throw std::runtime_error(
            QStringLiteral("Das Handbuch %1 lässt sich nicht öffnen: auf diesem Rechner ist kein "
                           "Programm zum Anzeigen von Internetseiten eingerichtet")
                .arg(page.toLocalFile())
                .toStdString());
    }
}
