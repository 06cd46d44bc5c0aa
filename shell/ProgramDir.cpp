/*
 * Answers with a process-wide override while one is set, otherwise with the application's
 * directory, which Qt can tell only once the application object exists.
 */
#include "shell/ProgramDir.h"

#include <QCoreApplication>

namespace {
QString &overridePath()
{
    static QString path;
    return path;
}
} // namespace

QString ProgramDir::path()
{
    if (!overridePath().isEmpty())
        return overridePath();
    return QCoreApplication::applicationDirPath();
}

QString ProgramDir::filePath(const QString &name)
{
    return path() + QLatin1Char('/') + name;
}

void ProgramDir::setPath(const QString &path)
{
    overridePath() = path;
}
