#include "TableTemporaries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The six characters that mkostemp and QSaveFile put after the name.
const QRegularExpression &temporaryPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(namen|Konfig)\\.(DBF|BAK)\\.[A-Za-z0-9]{6}$"));
    return pattern;
}

const QRegularExpression &scratchContentPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(namen|Konfig)\\.(DBF|BAK)(\\.[A-Za-z0-9]{6})?$"));
    return pattern;
}

const QRegularExpression &copyTemporaryPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(namen|Konfig)-\\d{8}-\\d{6}(-\\d{1,6})?\\.DBF\\.[A-Za-z0-9]{6}$"));
    return pattern;
}

// The list of the last exchange and the list of an upload under way, kept for a sync.
const QRegularExpression &ancestorTemporaryPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(namen|Konfig)-(stand|unbestaetigt)\\.DBF\\.[A-Za-z0-9]{6}$"));
    return pattern;
}

void removeFiles(const QDir &dir, const QRegularExpression &pattern)
{
    // Symbolic links are not followed and not removed: a temporary is never one.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (pattern.match(info.fileName()).hasMatch())
            QFile::remove(info.filePath());
    }
}

} // namespace

void TableTemporaries::removeLeftovers(const QString &directory)
{
    const QDir dir(directory);
    removeFiles(dir, temporaryPattern());
    // A scratch folder holds at most a table being made; anything else in it keeps it.
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        if (!temporaryPattern().match(info.fileName()).hasMatch())
            continue;
        removeFiles(QDir(info.filePath()), scratchContentPattern());
        dir.rmdir(info.fileName());
    }
    removeFiles(QDir(dir.filePath(QStringLiteral("Sicherungen"))), copyTemporaryPattern());
    removeFiles(QDir(dir.filePath(QStringLiteral("Sicherungen/Abgleich"))),
                ancestorTemporaryPattern());
}
