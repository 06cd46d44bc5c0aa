#pragma once

#include "../TestFiles.h"
#include "storage/ListFields.h"
#include "storage/ListTable.h"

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
    QProcess p;
    p.start(QStringLiteral(CONTACTS_PYTHON3),
            QStringList{QStringLiteral(CONTACTS_SCRIPT_DIR "/") + script} + args);
    *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok)
        qWarning("python: %s", p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace contactstest
