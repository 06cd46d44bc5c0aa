#include "TableTemporaries.h"

#include "FolderNames.h"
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
        QDir(directory).rmdir(name);
    }
    removeFiles(directory + QStringLiteral("/Sicherungen"), &TableFileName::isCopyTemporary);
    removeFiles(directory + QStringLiteral("/Sicherungen/Abgleich"), &isAncestorTemporary);
}
