/*
 * Builds vCard text in one growing buffer, to which each addCard appends a complete card. Values
 * are escaped first, then encoded as UTF-8, and folded last, because the line limit counts the
 * encoded octets including the backslashes.
 */
#include "VCardWriter.h"

namespace {

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u',' || c == u';')
            out += u'\\';
        // A raw line break would end the property early; dropping the "\r" turns "\r\n" into a
        // single "\\n".
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c != u'\r')
            out += c;
    }
    return out;
}

QByteArray telType(ContactRecord::Kind kind)
{
    switch (kind) {
    case ContactRecord::Kind::Mobile:
        return "CELL";
    case ContactRecord::Kind::Home:
        return "HOME";
    case ContactRecord::Kind::Work:
        return "WORK";
    case ContactRecord::Kind::Fax:
        return "FAX";
    case ContactRecord::Kind::Unknown:
    case ContactRecord::Kind::Other:
        break;
    }
    return "VOICE";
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
        // If "ü" fills octets 75 and 76, the cut moves back from its second byte to its first, and
        // this line ends after 74 octets.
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

void VCardWriter::addCard(const QString &name, const QString &number, ContactRecord::Kind kind)
{
    addLine("BEGIN:VCARD");
    addLine("VERSION:3.0");
    addLine("FN:" + escaped(name).toUtf8());
    // The four semicolons are added after escaping, so they stay separators and leave the other
    // name parts empty.
    addLine("N:" + escaped(name.trimmed()).toUtf8() + ";;;;");
    if (!number.trimmed().isEmpty())
        addLine("TEL;TYPE=" + telType(kind) + ':' + escaped(number.trimmed()).toUtf8());
    addLine("END:VCARD");
}
