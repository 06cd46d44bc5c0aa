#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Where an export writes: a regular file replaced as a whole, a device or a named pipe written
// directly, standard output for "-". The temporary file of a replacement is
// "<name>.velkaro-XXXXXX" beside the target and is held under an flock while it is written,
// so that a later export can tell one that a killed run left from one still being written.
//
// Failures throw std::runtime_error with a German UTF-8 message naming the file and the cause.
class ExportFile
{
public:
    // Writes bytes to path. goOn is asked just before the new file takes the target's name;
    // when it says no, the target stays as it was and write() gives false.
    static bool write(const QString &path, const QByteArray &bytes,
                      const std::function<bool()> &goOn = {});
    // Removes temporaries of this pattern that no live export holds.
    static void removeLeftovers(const QString &directory);
};
