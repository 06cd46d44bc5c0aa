#include "cli/HelpText.h"

#include <QFile>
#include <QString>

#include <cstdio>

// velkaro-manpage VERSION FILE: writes the manual page made from the command line's help.
int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("Aufruf: velkaro-manpage VERSION DATEI\n", stderr);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    const QByteArray page = HelpText::manPage(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(page) != page.size()) {
        std::fprintf(stderr, "velkaro-manpage: %s kann nicht geschrieben werden\n", argv[2]);
        return 1;
    }
    return 0;
}
