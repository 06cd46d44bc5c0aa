#pragma once

#include <QString>

// The directory that holds the program file: the settings file and the tables live there,
// whatever the current directory is.
class ProgramDir
{
public:
    static QString path();
    // Full path of a file beside the program: the directory, one separator, the name.
    static QString filePath(const QString &name);
    // Points path() elsewhere (tests); an empty path returns to the program's own directory.
    static void setPath(const QString &path);
};
