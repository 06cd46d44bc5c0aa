#include "FolderAlias.h"

#include "settings/ProgramDir.h"

#include <QFile>

#include <fcntl.h>

QString FolderAlias::s_alias;
QString FolderAlias::s_shown;

QString FolderAlias::argument(const QByteArray &bytes)
{
    const QString decoded = QFile::decodeName(bytes);
    if (QFile::encodeName(decoded) == bytes)
        return decoded;
    // Held open for the whole run: the alias lives as long as the descriptor.
    const int fd = ::open(bytes.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return decoded;
    s_alias = QStringLiteral("/proc/self/fd/%1").arg(fd);
    s_shown = decoded;
    return s_alias;
}

QString FolderAlias::shown(QString text)
{
    const QString &alias = s_alias;
    // Followed by a separator or at the end, so "/fd/1" never matches "/fd/12".
    for (qsizetype at = alias.isEmpty() ? -1 : text.indexOf(alias); at >= 0;
         at = text.indexOf(alias, at)) {
        const qsizetype end = at + alias.size();
        if (end < text.size() && text.at(end).isDigit()) {
            at = end;
            continue;
        }
        text.replace(at, alias.size(), s_shown);
        at += s_shown.size();
    }
    return ProgramDir::forDisplay(text);
}
