#include "TableTemporaries.h"

#include "TableFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The list of the last exchange, or of an upload under way, kept for a sync, being written:
// "namen-stand.DBF.Ab12Cd", "Konfig-unbestaetigt.DBF.Ab12Cd".
bool isAncestorTemporary(QStringView fileName)
{
    for (const char *table : {"namen", "Konfig"}) {
        for (const char *kind : {"-stand.DBF.", "-unbestaetigt.DBF."}) {
            const QString prefix = QLatin1String(table) + QLatin1String(kind);
            if (fileName.size() != prefix.size() + 6 || !fileName.startsWith(prefix))
                continue;
            bool alphanumeric = true;
            for (const QChar c : fileName.mid(prefix.size())) {
                const bool letterOrDigit = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
                                           (c >= u'A' && c <= u'Z');
                alphanumeric = alphanumeric && letterOrDigit;
            }
            if (alphanumeric)
                return true;
        }
    }
    return false;
}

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
    removeFiles(QDir(dir.filePath(QStringLiteral("Sicherungen/Abgleich"))), &isAncestorTemporary);
}
