#include "VCardReader.h"

#include "TextDecoding.h"

#include <QByteArrayList>
#include <QList>
#include <algorithm>

namespace {

struct Property
{
    QByteArray name;              // upper case, without a group prefix
    QList<QByteArray> paramNames; // upper case; a bare 2.1 parameter ("CELL") is a TYPE value
    QList<QByteArray> paramValues;
    QByteArray value; // raw bytes after the colon
    int line = 0;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray decodeQuotedPrintable(QByteArrayView in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '=') {
            out.append(c);
            continue;
        }
        if (i + 2 < in.size() && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
            out.append(char(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2])));
            i += 2;
        } else if (i + 1 < in.size() && (in[i + 1] == '\r' || in[i + 1] == '\n')) {
            // A soft line break left inside the value: drop it.
            ++i;
            if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n')
                ++i;
        } else if (i + 1 >= in.size()) {
            // A trailing "=" is a soft break at the very end.
        } else {
            out.append(c); // not an escape: keep the byte as written
        }
    }
    return out;
}

// Splits at ';' outside double quotes; a backslash escapes the next byte (3.0/4.0 values).
QList<QByteArray> splitUnquoted(QByteArrayView text, char separator, bool backslashEscapes)
{
    QList<QByteArray> parts;
    QByteArray current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (backslashEscapes && c == '\\' && i + 1 < text.size()) {
            current.append(c);
            current.append(text[++i]);
        } else if (c == '"') {
            quoted = !quoted;
            current.append(c);
        } else if (c == separator && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts.append(current);
    return parts;
}

QString unescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar n = text[++i];
            if (n == u'n' || n == u'N')
                out.append(u' '); // a line break has no place in a one-line name
            else
                out.append(n);
        } else {
            out.append(c);
        }
    }
    return out;
}

QByteArray unquote(QByteArray value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

Property parseProperty(const QByteArray &line, int lineNumber)
{
    Property p;
    p.line = lineNumber;
    // The value starts after the first colon outside a quoted parameter value.
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon < 0)
        return p;
    const QList<QByteArray> head = splitUnquoted(QByteArrayView(line).first(colon), ';', false);
    QByteArray name = head.value(0).trimmed().toUpper();
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
        name = name.mid(dot + 1); // "item1.TEL" from grouped properties
    p.name = name;
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArray &param = head[i];
        const qsizetype eq = param.indexOf('=');
        if (eq < 0) {
            p.paramNames.append("TYPE");
            p.paramValues.append(param.trimmed().toUpper());
        } else {
            p.paramNames.append(param.left(eq).trimmed().toUpper());
            p.paramValues.append(unquote(param.mid(eq + 1)));
        }
    }
    p.value = line.mid(colon + 1);
    return p;
}

QByteArray param(const Property &p, const char *name)
{
    for (qsizetype i = 0; i < p.paramNames.size(); ++i) {
        if (p.paramNames[i] == name)
            return p.paramValues[i];
    }
    return {};
}

bool isQuotedPrintable(const Property &p)
{
    for (qsizetype i = 0; i < p.paramNames.size(); ++i) {
        if (p.paramValues[i].toUpper() == "QUOTED-PRINTABLE" &&
            (p.paramNames[i] == "ENCODING" || p.paramNames[i] == "TYPE"))
            return true;
    }
    return false;
}

QString decodeValue(const Property &p)
{
    QByteArray bytes = p.value;
    if (isQuotedPrintable(p))
        bytes = decodeQuotedPrintable(bytes);
    const QByteArray charset = param(p, "CHARSET");
    if (!charset.isEmpty())
        return TextDecoding::decode(bytes, charset);
    return TextDecoding::decodeGuess(bytes);
}

QStringList typesOf(const Property &p)
{
    QStringList types;
    for (qsizetype i = 0; i < p.paramNames.size(); ++i) {
        if (p.paramNames[i] != "TYPE")
            continue;
        for (const QByteArray &t : p.paramValues[i].split(','))
            types.append(QString::fromLatin1(unquote(t)).toUpper());
    }
    return types;
}

struct Card
{
    int line = 0;
    QString fn;
    QString n;
    QString org;
    QList<Property> tels; // the first kMaxNumbersPerContact of them
    qsizetype telCount = 0;
};

QString nameFromN(const QString &value)
{
    // Family; Given; Additional; Prefixes; Suffixes, with "\;" inside a component.
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            current.append(value[i]);
            current.append(value[++i]);
        } else if (value[i] == u';') {
            parts.append(current);
            current.clear();
        } else {
            current.append(value[i]);
        }
    }
    parts.append(current);
    const QString family = unescape(parts.value(0)).trimmed();
    const QString given = unescape(parts.value(1)).trimmed();
    return (given + u' ' + family).trimmed();
}

QString simplified(const QString &text)
{
    return text.simplified();
}

ContactRecord::Kind kindOfTypes(const QStringList &types)
{
    using Kind = ContactRecord::Kind;
    // A work fax says WORK and FAX: the fax is what the phone must not ring as a person.
    static const std::pair<const char *, Kind> kKinds[] = {
        {"FAX", Kind::Fax},     {"CELL", Kind::Mobile}, {"WORK", Kind::Work}, {"HOME", Kind::Home},
        {"PAGER", Kind::Other}, {"CAR", Kind::Other},   {"MAIN", Kind::Other}};
    for (const auto &[type, kind] : kKinds) {
        if (types.contains(QLatin1String(type), Qt::CaseInsensitive))
            return kind;
    }
    return Kind::Unknown;
}

// False once the reader's limit of records is reached.
bool finishCard(const Card &card, ContactReadResult &result)
{
    const QString company = simplified(unescape(card.org).replace(u';', u' '));
    QString name = simplified(unescape(card.fn));
    if (name.isEmpty())
        name = simplified(nameFromN(card.n));
    if (name.isEmpty())
        name = company;
    if (card.telCount > ContactReadResult::kMaxNumbersPerContact) {
        result.skipContactWithTooManyNumbers(card.line, name, card.telCount);
        return true;
    }
    if (card.tels.isEmpty()) // reported, not dropped
        return result.add(ContactRecord{name, {}, {}, card.line, company, {}});
    for (const Property &tel : card.tels) {
        ContactRecord record;
        record.name = name;
        record.company = company;
        record.line = card.line;
        QString number = decodeValue(tel).trimmed();
        // A tel: address ("tel:+49-89-7654321;ext=12") stays whole: DialNumber reads its
        // extension.
        record.number = unescape(number);
        const QStringList types = typesOf(tel);
        record.kind = kindOfTypes(types);
        if (card.tels.size() > 1)
            record.label = VCardReader::labelForTypes(types);
        if (!result.add(std::move(record)))
            return false;
    }
    return true;
}

} // namespace

QString VCardReader::labelForTypes(const QStringList &types)
{
    static const std::pair<const char *, const char *> kLabels[] = {
        {"FAX", "Fax"},         {"CELL", "mobil"},  {"PAGER", "Pager"},  {"CAR", "Auto"},
        {"WORK", "dienstlich"}, {"HOME", "privat"}, {"MAIN", "Zentrale"}};
    for (const auto &[type, label] : kLabels) {
        if (types.contains(QLatin1String(type), Qt::CaseInsensitive))
            return QString::fromUtf8(label);
    }
    return {};
}

ContactReadResult VCardReader::read(const QByteArray &input)
{
    ContactReadResult result;
    const QByteArray data = TextDecoding::toUtf8IfMarked(input);

    // Physical lines, with their line numbers, then logical lines by unfolding.
    QByteArray logical;
    int logicalLine = 0;
    int depth = 0; // > 0 inside a card; a nested card (2.1 AGENT) only deepens it
    Card card;

    const auto handle = [&](const QByteArray &line, int lineNumber) {
        if (line.trimmed().isEmpty())
            return;
        const Property p = parseProperty(line, lineNumber);
        const QByteArray value = p.value.trimmed().toUpper();
        if (p.name == "BEGIN" && value == "VCARD") {
            if (depth++ == 0)
                card = Card{lineNumber, {}, {}, {}, {}, 0};
            return;
        }
        if (p.name == "END" && value == "VCARD") {
            if (depth > 0 && --depth == 0)
                finishCard(card, result);
            return;
        }
        if (depth != 1)
            return;
        if (p.name == "FN")
            card.fn = decodeValue(p);
        else if (p.name == "N")
            card.n = decodeValue(p);
        else if (p.name == "ORG")
            card.org = decodeValue(p);
        else if (p.name == "TEL" && card.telCount++ < ContactReadResult::kMaxNumbersPerContact)
            card.tels.append(p);
    };

    qsizetype pos = 0;
    int lineNumber = 0;
    bool softBreak = false; // the last line ended in a quoted-printable soft break
    // Whether the logical line's head announces quoted-printable: then a closing "=" is a soft
    // line break and the next line continues the value, indented or not. Found once per line.
    qsizetype colon = -1;
    qsizetype searched = 0; // the head is searched for its colon once, however long it grows
    bool quotedPrintable = false;
    // Keeps at most kMaxLineBytes of a logical line; true when all of part was kept.
    const auto keep = [&logical](QByteArrayView part) {
        const qsizetype room = std::max<qsizetype>(0, kMaxLineBytes - logical.size());
        logical.append(part.first(std::min(room, part.size())));
        return room >= part.size();
    };
    while (pos < data.size() && !result.truncated) {
        qsizetype end = pos;
        while (end < data.size() && data[end] != '\n' && data[end] != '\r')
            ++end;
        const QByteArrayView line(data.constData() + pos, end - pos);
        ++lineNumber;
        pos = end;
        if (pos < data.size() && data[pos] == '\r')
            ++pos;
        if (pos < data.size() && data[pos] == '\n' && (pos == end || data[pos - 1] == '\r'))
            ++pos;

        bool whole = true; // the line's last byte is in logical
        if (softBreak) {
            whole = keep(line);
        } else if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t') && logicalLine > 0) {
            // A folded line continues the one before without its first blank.
            whole = keep(line.sliced(1));
        } else {
            if (logicalLine > 0)
                handle(logical, logicalLine);
            logical.clear();
            whole = keep(line);
            logicalLine = lineNumber;
            colon = -1;
            searched = 0;
            quotedPrintable = false;
        }
        if (colon < 0) {
            colon = logical.indexOf(':', searched);
            searched = logical.size();
            quotedPrintable =
                colon >= 0 && logical.first(colon).toUpper().contains("QUOTED-PRINTABLE");
        }
        softBreak = quotedPrintable && line.endsWith('=');
        if (softBreak && whole)
            logical.chop(1);
    }
    if (logicalLine > 0 && !result.truncated)
        handle(logical, logicalLine);
    if (depth > 0 && !result.truncated) {
        result.addProblem(
            QStringLiteral("Zeile %1: Die Karte endet ohne END:VCARD.").arg(card.line));
        finishCard(card, result);
    }
    result.finish();
    return result;
}
