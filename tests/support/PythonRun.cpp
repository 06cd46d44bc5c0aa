/*
 * Runs Python scripts for the tests. run() and code() wait for the end and return the output,
 * while start() leaves the process running in the caller's QProcess.
 */
#include "PythonRun.h"

#include <QProcess>

QString PythonRun::interpreter()
{
    // The macro has to expand to a string literal, as QStringLiteral accepts nothing else.
    return QStringLiteral(VELKARO_TEST_PYTHON3);
}

PythonRun::Result PythonRun::run(const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    start(process, arguments);
    Result result;
    result.ok = process.waitForFinished(timeoutMs) &&
                process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // Still running here means that the time limit passed.
    if (!result.ok && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    if (!result.ok)
        qWarning("python: %s", result.err.constData());
    return result;
}

PythonRun::Result PythonRun::code(const QString &code, const QStringList &arguments)
{
    return run(QStringList{QStringLiteral("-c"), code} + arguments);
}

void PythonRun::start(QProcess &process, const QStringList &arguments)
{
    process.start(interpreter(), arguments);
}
