/*
 * Reads a folder with opendir() and readdir() and keeps the names of regular files, subfolders or
 * both, as asked.
 */
#include "FolderNames.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

QStringList FolderNames::of(const QString &folder, Kind kind)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        unsigned char type = entry->d_type;
        // Some file systems do not report the kind here; the entry is then looked up, without
        // following a link.
        if (type == DT_UNKNOWN) {
            struct stat st
            {};
            if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        // Links, sockets and devices match neither test and drop out.
        const bool file = type == DT_REG;
        const bool subfolder = type == DT_DIR;
        if ((file && kind != Kind::Folders) || (subfolder && kind != Kind::Files))
            names.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    return names;
}
