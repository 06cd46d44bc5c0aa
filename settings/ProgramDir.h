#pragma once

#include <QByteArray>
#include <QString>

// The directory that holds the program file: the settings file, the tables and the port links
// live there, whatever the current directory is. It is found from the bytes of /proc/self/exe.
// Qt names files in UTF-8 and cannot carry other bytes, so a folder whose name is not valid
// UTF-8 (a Latin-1 "Grüße") is named through an open descriptor of it, /proc/self/fd/<n>: a path
// of plain ASCII that every file function resolves to that very folder.
class ProgramDir
{
public:
    // Throws std::runtime_error "Der Ordner des Programms kann nicht bestimmt werden" when the
    // folder cannot be found: nothing then falls back to the current directory or to "/".
    static QString path();
    // Full path of a file beside the program: the directory, one separator, the name.
    static QString filePath(const QString &name);
    // The program file, for reading its own sections.
    static QString programFile();
    // A message with a descriptor path put back as the folder's name, which shows bytes that are
    // not UTF-8 as replacement characters.
    static QString forDisplay(const QString &message);

    // Points path() elsewhere (tests); an empty path returns to the program's own directory.
    static void setPath(const QString &path);
    // Finds the folder from this link and this fallback file path instead of /proc/self/exe and
    // the application's file path (tests); an empty link returns to those.
    static void locateFrom(const QByteArray &link, const QString &fallbackFile);
};
