/*
 * Finds the folder that holds the running program and names it in a form Qt's file functions can
 * open. A folder name that survives decoding and encoding is used as it stands; another is reached
 * through a descriptor held open for it. location() does the search on the first call and keeps
 * the result until forget() drops it. A path given to setPath() goes before the search in path()
 * and filePath(), while programFile() pays no heed to it.
 */
#include "settings/ProgramDir.h"

#include <QCoreApplication>
#include <QFile>
#include <fcntl.h>
#include <limits.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kOwnLink[] = "/proc/self/exe";

struct Location
{
    bool found = false;
    QString path;        // what file functions are given
    QString programFile; // the program file, the same way
    QString shownPath;   // what messages show in place of a descriptor path
    int descriptor = -1;
};

struct State
{
    QString overridePath;
    QByteArray link = kOwnLink;
    std::optional<QString> fallbackFile;
    std::optional<Location> location;
};

State &state()
{
    static State s;
    return s;
}

// readlink() adds no terminating zero and cuts a long target without an error, so a length that
// fills the whole buffer counts as a failure. Empty means no target.
QByteArray readLink(const QByteArray &link)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), target.data(), std::size_t(target.size()));
    if (length <= 0 || length >= target.size())
        return {};
    target.truncate(length);
    return target;
}

bool roundTrips(const QByteArray &bytes)
{
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

Location locate(const QByteArray &link, const QString &fallbackFile)
{
    Location location;
    QByteArray file = readLink(link);
    // Qt's own path is used only where it can be trusted to name the file: an absolute path
    // without bytes it had to replace.
    if (file.isEmpty() && fallbackFile.startsWith(QLatin1Char('/')) &&
        !fallbackFile.contains(QChar::ReplacementCharacter))
        file = QFile::encodeName(fallbackFile);
    const qsizetype slash = file.lastIndexOf('/');
    if (!file.startsWith('/') || slash < 0)
        return location;
    // The root keeps its slash: "/velkaro" gives "/", while "/opt/velkaro" gives "/opt".
    const QByteArray folder = slash == 0 ? QByteArray("/") : file.left(slash);

    // The file's own name may hold such bytes too; the link names it whatever its name.
    location.programFile = roundTrips(file) ? QFile::decodeName(file) : QFile::decodeName(link);
    if (roundTrips(folder)) {
        location.found = true;
        location.path = QFile::decodeName(folder);
        location.shownPath = location.path;
        return location;
    }
    // O_PATH only names the folder and needs no read permission on it.
    const int fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return location;
    const QByteArray alias = "/proc/self/fd/" + QByteArray::number(fd);
    // The alias needs /proc; make sure it reaches the same folder.
    struct stat viaDescriptor
    {};
    struct stat viaAlias
    {};
    if (::fstat(fd, &viaDescriptor) != 0 || ::stat(alias.constData(), &viaAlias) != 0 ||
        viaDescriptor.st_dev != viaAlias.st_dev || viaDescriptor.st_ino != viaAlias.st_ino) {
        ::close(fd);
        return location;
    }
    location.found = true;
    // The descriptor stays open on purpose: the alias path resolves only as long as it does.
    // forget() closes it.
    location.descriptor = fd;
    location.path = QString::fromLatin1(alias);
    location.shownPath = QFile::decodeName(folder);
    return location;
}

const Location &location()
{
    State &s = state();
    if (!s.location) {
        QString fallback;
        if (s.fallbackFile)
            fallback = *s.fallbackFile;
        else if (QCoreApplication::instance())
            fallback = QCoreApplication::applicationFilePath();
        // A failed search is kept too, so later calls do not repeat it.
        s.location = locate(s.link, fallback);
    }
    return *s.location;
}

void forget()
{
    State &s = state();
    if (s.location && s.location->descriptor >= 0)
        ::close(s.location->descriptor);
    s.location.reset();
}
} // namespace

QString ProgramDir::path()
{
    if (!state().overridePath.isEmpty())
        return state().overridePath;
    if (!location().found)
        throw std::runtime_error("Der Ordner des Programms kann nicht bestimmt werden");
    return location().path;
}

QString ProgramDir::filePath(const QString &name)
{
    const QString folder = path();
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString ProgramDir::programFile()
{
    // locate() may have filled in programFile and still not found the folder; Qt's path is used
    // then.
    return location().found ? location().programFile : QCoreApplication::applicationFilePath();
}

QString ProgramDir::forDisplay(const QString &message)
{
    // Without a descriptor, path() already gives the readable name and there is nothing to put
    // back.
    if (!state().overridePath.isEmpty() || !location().found || location().descriptor < 0)
        return message;
    QString shown = message;
    // The descriptor path followed by a separator or at the end, so "/fd/1" never matches "/fd/12".
    const QString alias = location().path;
    for (qsizetype at = shown.indexOf(alias); at >= 0; at = shown.indexOf(alias, at)) {
        const qsizetype end = at + alias.size();
        if (end < shown.size() && shown.at(end).isDigit()) {
            at = end;
            continue;
        }
        shown.replace(at, alias.size(), location().shownPath);
        // Goes on behind the inserted name, so the search never looks at its own replacement.
        at += location().shownPath.size();
    }
    return shown;
}

void ProgramDir::setPath(const QString &path)
{
    state().overridePath = path;
}

void ProgramDir::locateFrom(const QByteArray &link, const QString &fallbackFile)
{
    // Must come first: it closes the descriptor of the old result, and the next location() then
    // searches with the new link.
    forget();
    State &s = state();
    s.link = link.isEmpty() ? QByteArray(kOwnLink) : link;
    if (link.isEmpty())
        s.fallbackFile.reset();
    else
        s.fallbackFile = fallbackFile;
}
