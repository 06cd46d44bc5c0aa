#pragma once

#include "storage/ListFields.h"
#include "storage/ListTable.h"
#include "tests/support/PythonRun.h"
#include "tests/support/TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace storagetest {

inline QString dataPath(const QString &name)
{
    return QStringLiteral(STORAGE_DATA_DIR "/") + name;
}

using testfiles::messageOf;
using testfiles::readBytes;
using testfiles::writeBytes;

// The configuration table's fields, with a small stand-in for the setting catalogue; calcCalls
// counts the calculations.
inline void setUpKonfig(ListTable &table, int *calcCalls = nullptr)
{
    ListFields::setUpKonfig(table, [calcCalls](ListTable::CalcRow &row) {
        if (calcCalls)
            ++*calcCalls;
        ListFields::describeKey(row, [](const QString &key) {
            return key == QLatin1String("MSNNBA") ? QStringLiteral("Rufnummer für MSN 1") : key;
        });
    });
}

// Runs a Python snippet under the system interpreter (where Debian's dbf modules live).
inline QString runPython(const QString &code, const QStringList &args, bool *ok)
{
    const PythonRun::Result run = PythonRun::code(code, args);
    *ok = run.ok;
    return QString::fromUtf8(run.out);
}

} // namespace storagetest
