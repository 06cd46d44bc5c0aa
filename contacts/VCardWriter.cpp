#include "VCardWriter.h"

namespace {

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u',' || c == u';')
            out += u'\\';
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c != u'\r')
            out += c;
    }
    return out;
}

// N wants the family name apart: the list holds one text, so the last word counts as the family
// name, and a type in brackets after the name ("Anna Müller (mobil)") is left out of it.
QString structuredName(const QString &name)
{
    QString base = name.trimmed();
    if (base.endsWith(u')')) {
        const qsizetype open = base.lastIndexOf(QStringLiteral(" ("));
        if (open > 0)
            base = base.left(open).trimmed();
    }
    const qsizetype space = base.lastIndexOf(u' ');
    const QString family = space < 0 ? base : base.mid(space + 1);
    const QString given = space < 0 ? QString() : base.left(space);
    return escaped(family) + u';' + escaped(given) + QStringLiteral(";;;");
}

} // namespace

void VCardWriter::addLine(const QByteArray &line)
{
    // Fold before the 76th octet, never inside a UTF-8 sequence; a continuation line starts with
    // a blank that counts towards its 75 octets.
    qsizetype pos = 0;
    int limit = kLineOctets;
    while (line.size() - pos > limit) {
        qsizetype cut = pos + limit;
        while (cut > pos && (uchar(line[cut]) & 0xC0) == 0x80)
            --cut;
        m_data.append(line.constData() + pos, cut - pos);
        m_data.append("\r\n ");
        pos = cut;
        limit = kLineOctets - 1;
    }
    m_data.append(line.constData() + pos, line.size() - pos);
    m_data.append("\r\n");
}

void VCardWriter::addCard(const QString &name, const QString &number)
{
    addLine("BEGIN:VCARD");
    addLine("VERSION:3.0");
    addLine("FN:" + escaped(name).toUtf8());
    addLine("N:" + structuredName(name).toUtf8());
    if (!number.trimmed().isEmpty())
        addLine("TEL;TYPE=VOICE:" + escaped(number.trimmed()).toUtf8());
    addLine("END:VCARD");
}
