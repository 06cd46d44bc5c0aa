/*
 * Writes the phone book as one XML stream: the constructor opens the two outer elements and leaves
 * them open, each addContact() appends a complete contact inside them, and data() closes the
 * document and hands out the buffer. Contacts must therefore be added before data() is called.
 */
#include "FritzBoxWriter.h"

namespace {

// XML 1.0 has no way to write most control characters, not even escaped: a name holding one
// would make the whole file unreadable. They become blanks.
QString xmlText(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
        // allows.
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            c = u' ';
    }
    return out;
}

QString numberType(ContactRecord::Kind kind)
{
    switch (kind) {
    case ContactRecord::Kind::Mobile:
        return QStringLiteral("mobile");
    case ContactRecord::Kind::Work:
        return QStringLiteral("work");
    case ContactRecord::Kind::Fax:
        return QStringLiteral("fax_work");
    // Unknown and Other have no type of their own in the file, so FritzBoxReader gives such a
    // number back as Home.
    case ContactRecord::Kind::Home:
    case ContactRecord::Kind::Unknown:
    case ContactRecord::Kind::Other:
        break;
    }
    return QStringLiteral("home");
}

} // namespace

FritzBoxWriter::FritzBoxWriter(const QString &bookName)
{
    m_xml.setAutoFormatting(true);
    m_xml.writeStartDocument();
    m_xml.writeStartElement(QStringLiteral("phonebooks"));
    m_xml.writeStartElement(QStringLiteral("phonebook"));
    m_xml.writeAttribute(QStringLiteral("name"), xmlText(bookName));
}

void FritzBoxWriter::addContact(const QString &name, const QString &number,
                                ContactRecord::Kind kind)
{
    const QString digits = number.trimmed();
    m_xml.writeStartElement(QStringLiteral("contact"));
    m_xml.writeTextElement(QStringLiteral("category"), QStringLiteral("0"));
    m_xml.writeStartElement(QStringLiteral("person"));
    m_xml.writeTextElement(QStringLiteral("realName"), xmlText(name.trimmed()));
    m_xml.writeEndElement();
    m_xml.writeStartElement(QStringLiteral("telephony"));
    // A contact whose number is blank is still written, with nid "0" and no number element inside
    // telephony.
    m_xml.writeAttribute(QStringLiteral("nid"),
                         digits.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
    if (!digits.isEmpty()) {
        m_xml.writeStartElement(QStringLiteral("number"));
        m_xml.writeAttribute(QStringLiteral("type"), numberType(kind));
        m_xml.writeAttribute(QStringLiteral("prio"), QStringLiteral("1"));
        m_xml.writeAttribute(QStringLiteral("id"), QStringLiteral("0"));
        m_xml.writeCharacters(xmlText(digits));
        m_xml.writeEndElement();
    }
    m_xml.writeEndElement();
    m_xml.writeEmptyElement(QStringLiteral("services"));
    m_xml.writeEmptyElement(QStringLiteral("setup"));
    // Counts from 1 in the order of the calls, so no two contacts of one book share an id.
    m_xml.writeTextElement(QStringLiteral("uniqueid"), QString::number(++m_contacts));
    m_xml.writeEndElement();
}

const QByteArray &FritzBoxWriter::data()
{
    // writeEndDocument() also closes the elements the constructor left open; the flag keeps a
    // further call from ending the document twice.
    if (!m_finished) {
        m_xml.writeEndDocument();
        m_finished = true;
    }
    return m_data;
}
