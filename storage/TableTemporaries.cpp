#include "TableTemporaries.h"

#include "TableFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void removeFiles(const QDir &dir, bool (*matches)(QStringView fileName))
{
    // Symbolic links are not followed and not removed: a temporary is never one.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (matches(info.fileName()))
            QFile::remove(info.filePath());
    }
}

} // namespace

void TableTemporaries::removeLeftovers(const QString &directory)
{
    const QDir dir(directory);
    removeFiles(dir, &TableFileName::isTemporary);
    // A scratch folder holds at most a table being made; anything else in it keeps it.
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        if (!TableFileName::isTemporary(info.fileName()))
            continue;
        removeFiles(QDir(info.filePath()), &TableFileName::isScratchContent);
        dir.rmdir(info.fileName());
    }
    removeFiles(QDir(dir.filePath(QStringLiteral("Sicherungen"))), &TableFileName::isCopyTemporary);
}
