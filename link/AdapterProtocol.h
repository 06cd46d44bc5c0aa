#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

// The lines exchanged with the phone adapter: the command and record lines the windows send for
// the four exchanges, and the parser that turns one received reply line into a reply entry.
class AdapterProtocol
{
public:
    enum class Kind { NameList, Configuration };

    // Table text (bytes in the table's character set) to screen text; must keep the length.
    using TableToScreen = std::function<QString(const QByteArray &tableText)>;
    // Screen text to table text, at most `limit` characters of it.
    using ScreenToTable = std::function<QByteArray(const QString &screenText, qsizetype limit)>;

    struct Reply
    {
        enum class Result {
            Ignored,             // not a reply of this prefix: does not count
            CountedWithoutEntry, // right prefix but no separator: counts, stores nothing
            Entry,               // counts once the window has stored key and value
        };
        Result result = Result::Ignored;
        QString key;
        QString value;
    };

    // Only this much of a reply line is parsed; the rest of a longer line is cut off.
    static constexpr qsizetype kMaxReplyLength = 100;
    static constexpr char kLineEnd = '\r';

    static QByteArray replyPrefix(Kind kind); // "ATNS" or "ATPS"

    // Each element is one text for SendText, carriage return included.
    static QList<QByteArray> downloadLines(Kind kind);      // "AT", then "ATNG" or "ATPG"
    static QList<QByteArray> uploadOpeningLines(Kind kind); // "AT", then "ATNC" for names
    static QList<QByteArray> uploadClosingLines(Kind kind); // none, or "ATR" for configuration

    // Which field a record line sends through the table's character set: the name list's key
    // (the name), the configuration's value. The other goes out as the screen text's own bytes.
    static bool convertsKey(Kind kind) { return kind == Kind::NameList; }

    // One record line: "ATNS" or "ATPS", key, ",", value, each field as convertsKey() says.
    static QByteArray recordLine(Kind kind, const QString &key, const QString &value,
                                 const ScreenToTable &screenToTable);

    // A key and value as the phone holds them after an upload: through the record line's
    // conversion and back through the reply's, which converts the whole line (a character the
    // table's code page lacks comes back as "?").
    static std::pair<QString, QString> asStored(Kind kind, const QString &key, const QString &value,
                                                const ScreenToTable &screenToTable,
                                                const TableToScreen &tableToScreen);

    // Parses one complete line (without its carriage return) against the window's reply prefix.
    static Reply parseReply(QByteArrayView line, QByteArrayView prefix,
                            const TableToScreen &tableToScreen);

    // Screen text as Windows-1252 bytes, "?" for a character the set lacks.
    static QByteArray screenBytes(const QString &text);
};
