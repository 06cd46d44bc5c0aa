#pragma once

#include "storage/Field.h"
#include "storage/ListTable.h"
#include "storage/NameRule.h"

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

// The field objects of the name list table.
inline void setUpNamen(ListTable &table)
{
    Field &name = table.addField(Field(QStringLiteral("Name"), 20));
    name.required = true;
    name.onValidate = NameRule::validate;
    Field &phone = table.addField(Field(QStringLiteral("Telefon"), 20));
    phone.required = true;
    phone.editMask = QStringLiteral("99999999999999999999;0;_");
}

// The field objects of the configuration table, with a small stand-in for the catalogue.
inline void setUpKonfig(ListTable &table, int *calcCalls = nullptr)
{
    Field &action = table.addField(Field(QStringLiteral("Aktion"), 30, Field::Kind::Calculated));
    action.displayLabel = QStringLiteral("Funktion");
    action.displayWidth = 30;
    Field &key = table.addField(Field(QStringLiteral("Name"), 20));
    key.displayLabel = QStringLiteral("Funktion");
    key.readOnly = true;
    key.visible = false;
    key.onValidate = NameRule::validate;
    Field &value = table.addField(Field(QStringLiteral("Telefon"), 20));
    value.displayLabel = QStringLiteral("Wert");
    table.setCalcFieldsHandler([calcCalls](ListTable::CalcRow &row) {
        if (calcCalls)
            ++*calcCalls;
        const QString key = row.value(QStringLiteral("Name"));
        row.setValue(QStringLiteral("Aktion"),
                     key == QLatin1String("MSNNBA") ? QStringLiteral("Rufnummer für MSN 1") : key);
    });
}

// Runs a Python snippet under the system interpreter (where Debian's dbf modules live).
inline QString runPython(const QString &code, const QStringList &args, bool *ok)
{
    QProcess p;
    p.start(QStringLiteral(STORAGE_PYTHON3), QStringList{QStringLiteral("-c"), code} + args);
    *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok)
        qWarning("python: %s", p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace storagetest
