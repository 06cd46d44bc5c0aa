#pragma once

// Runs a program of this project to its end, as a script would, without a display.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProgramRun
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Nothing that could reach a display: the command line must not need one.
QProcessEnvironment withoutDisplay();

ProgramRun runProgram(const QString &program, const QStringList &arguments, int timeoutMs = 60000);
