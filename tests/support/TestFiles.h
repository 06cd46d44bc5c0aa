#pragma once

// Small file and error helpers shared by the test folders.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <stdexcept>

namespace testfiles {

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Runs an operation and gives the German message it throws (empty when it does not throw).
inline QString messageOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const std::runtime_error &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace testfiles
