#pragma once

#include <QString>
#include <QStringList>

// The names in a folder, as the C library lists them: unsorted, without "." and "..", without
// symbolic links, and without a look at each entry where the folder's listing tells its kind.
// Lighter than QDir's listing, which a command would otherwise load and run before its first
// byte on the port only to find that there is nothing to clean up.
class FolderNames
{
public:
    enum class Kind { Files, Folders, Both };

    // Empty when the folder cannot be read (missing, not a folder, no permission).
    static QStringList of(const QString &folder, Kind kind);
};
