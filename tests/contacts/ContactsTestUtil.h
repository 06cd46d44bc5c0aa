#pragma once

#include "storage/ListFields.h"
#include "storage/ListTable.h"
#include "tests/support/PythonRun.h"
#include "tests/support/TestFiles.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace contactstest {

inline QString dataPath(const QString &name)
{
    return QStringLiteral(CONTACTS_DATA_DIR "/") + name;
}

using testfiles::readBytes;
using testfiles::writeBytes;

// The name list table as its window sets it up, opened (created) in dir.
inline void openNamen(ListTable &table, const QString &dir)
{
    ListFields::setUpNamen(table);
    table.setDirectory(dir);
    table.openOrCreate();
}

// Rows of the table as "name|number", in order.
inline QStringList rowsOf(const ListTable &table)
{
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows.append(table.value(r, 0) + u'|' + table.value(r, 1));
    return rows;
}

// Runs a script of tests/contacts under the system interpreter (where Debian's vobject lives).
inline QString runPython(const QString &script, const QStringList &args, bool *ok)
{
    const PythonRun::Result run =
        PythonRun::run(QStringList{QStringLiteral(CONTACTS_SCRIPT_DIR "/") + script} + args);
    *ok = run.ok;
    return QString::fromUtf8(run.out);
}

} // namespace contactstest
