#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The help of the command line, written once: `velkaro --hilfe` prints it as plain text and the
// build turns the same sections into the manual page velkaro.1.
class HelpText
{
public:
    struct Item
    {
        QString term;    // "--port N"
        QString text;    // what it does
        QString example; // a command line that uses it; may be empty
    };
    struct Section
    {
        Section(QString title, QString text, QList<Item> items, QString code = {})
            : title(std::move(title)), text(std::move(text)), items(std::move(items)),
              code(std::move(code))
        {}

        QString title;
        QString text; // a paragraph before the items; may be empty
        QList<Item> items;
        QString code; // lines shown as they are, after the items; may be empty
    };

    static QString name();     // one line: what the program is
    static QString synopsis(); // the forms of a call, one a line
    static QList<Section> sections();

    // The whole help as printed by --hilfe, lines wrapped at 79 columns.
    static QString plainText();
    // Printed after a usage error, below the error line.
    static QString usageHint();
    // The manual page, in roff (man macros), UTF-8.
    static QByteArray manPage(const QString &version);
};
