/*
 * Sweeps the table folder, the backups' folder and the sync folder inside it, each with its own
 * pattern from TableFileName; all three demand the random suffix, so finished files stay.
 */
#include "TableTemporaries.h"

#include "FolderNames.h"
#include "TableFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void removeFiles(const QString &directory, bool (*matches)(QStringView fileName))
{
    for (const QString &name : FolderNames::of(directory, FolderNames::Kind::Files)) {
        if (matches(name))
            QFile::remove(directory + QLatin1Char('/') + name);
    }
}

} // namespace

void TableTemporaries::removeLeftovers(const QString &directory)
{
    // Files and folders alike, because a scratch folder bears the same kind of name as a temporary
    // file.
    for (const QString &name : FolderNames::of(directory, FolderNames::Kind::Both)) {
        if (!TableFileName::isTemporary(name))
            continue;
        const QString path = directory + QLatin1Char('/') + name;
        if (!QFileInfo(path).isDir()) {
            QFile::remove(path);
            continue;
        }
        // A scratch folder holds at most a table being made; anything else in it keeps it.
        removeFiles(path, &TableFileName::isScratchContent);
        // rmdir takes only an empty folder, so foreign content makes it fail.
        QDir(directory).rmdir(name);
    }
    removeFiles(directory + QStringLiteral("/Sicherungen"), &TableFileName::isCopyTemporary);
    removeFiles(directory + QStringLiteral("/Sicherungen/Abgleich"),
                &TableFileName::isAncestorTemporary);
}
