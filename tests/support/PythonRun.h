#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

// Python scripts under the system's own interpreter, where Debian's python3-dbf, python3-dbfread
// and python3-vobject live: the independent readers the tests check files with, and small
// scripts that play another program holding a port or a folder.
class PythonRun
{
public:
    struct Result
    {
        bool ok = false; // ended by itself with exit code 0
        QByteArray out;
        QByteArray err;
    };

    static QString interpreter();
    // Runs python3 with these arguments to its end; a run that fails warns with its stderr.
    static Result run(const QStringList &arguments, int timeoutMs = 60000);
    // The same, for a snippet: python3 -c code arguments...
    static Result code(const QString &code, const QStringList &arguments = {});
    // Starts python3 in process, for a script that runs beside the test.
    static void start(QProcess &process, const QStringList &arguments);
};
