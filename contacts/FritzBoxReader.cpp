/*
 * Turns an XML phone book into contact records in one forward pass. A scan of the raw bytes
 * refuses overlong runs before the parser sees them. Then read() follows the element depth and a
 * few flags to gather one contact at a time, and store() hands it to the result when its end tag
 * arrives. A wrong root element refuses the file, while too deep nesting or broken XML is reported
 * as a problem and the records stored so far are kept.
 */
#include "FritzBoxReader.h"

#include <QBuffer>
#include <QXmlStreamReader>

namespace {

using Kind = ContactRecord::Kind;

// The longest run of bytes between two angle brackets: a text or a tag.
qsizetype longestRun(QByteArrayView data)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    // Both brackets end a run: "<a>bc</a>" has runs of 1, 2 and 2 bytes, so the result is 2.
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] == '<' || data[i] == '>') {
            longest = std::max(longest, i - start);
            start = i + 1;
        }
    }
    // The bytes after the last bracket count too; data without a bracket is one run of its full
    // size.
    return std::max(longest, data.size() - start);
}

Kind kindOfType(QStringView type)
{
    if (type == u"mobile")
        return Kind::Mobile;
    if (type == u"home")
        return Kind::Home;
    if (type == u"work")
        return Kind::Work;
    if (type.startsWith(u"fax"))
        return Kind::Fax;
    // A missing type attribute arrives here as an empty text and gives Unknown; a type that none
    // of the tests above knows gives Other.
    return type.isEmpty() ? Kind::Unknown : Kind::Other;
}

struct Contact
{
    int line = 0;
    QString name;
    QList<std::pair<QString, Kind>> numbers; // the first kMaxNumbersPerContact of them
    qsizetype numberCount = 0;
};

// False once the reader's limit of records is reached.
bool store(const Contact &contact, ContactReadResult &result)
{
    // The count runs on past the cap while the list stops at it, so the report can name the full
    // number. The contact is left out whole, and true lets the reading go on.
    if (contact.numberCount > ContactReadResult::kMaxNumbersPerContact) {
        result.skipContactWithTooManyNumbers(contact.line, contact.name, contact.numberCount);
        return true;
    }
    if (contact.numbers.isEmpty()) // reported, not dropped
        return result.add(ContactRecord{contact.name, {}, {}, contact.line, {}, {}});
    for (const auto &[number, kind] : contact.numbers) {
        ContactRecord record;
        record.name = contact.name;
        record.number = number;
        record.kind = kind;
        // Only a contact with several numbers gets labels, because its records share one name and
        // need something to tell them apart.
        record.label = contact.numbers.size() > 1 ? ContactRecord::labelOf(kind) : QString();
        record.line = contact.line;
        if (!result.add(std::move(record)))
            return false;
    }
    return true;
}

// The text of the element just started, at most kMaxValueLength characters of it plus the
// mark of a cut; nested elements are passed over.
QString elementText(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    // Ends with the element's own end tag consumed, or when the parser stops at the end of the
    // data or at an error; the text gathered until then is returned.
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            if (depth == 1 && text.size() <= ContactReadResult::kMaxValueLength)
                text += xml.text();
            break;
        default:
            break;
        }
    }
    return text;
}

} // namespace

ContactReadResult FritzBoxReader::read(const QByteArray &data)
{
    ContactReadResult result;
    if (longestRun(data) > kMaxTokenBytes) {
        result.refusal = QStringLiteral("sie ist kein Telefonbuch einer FRITZ!Box, denn ein Text "
                                        "oder Element darin ist länger als %1 KB")
                             .arg(kMaxTokenBytes / 1024);
        return result;
    }
    // Read through a device, so that the parser decodes a block at a time instead of the whole
    // file at once.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&buffer);

    int depth = 0;
    bool rootSeen = false;
    bool inContact = false;
    bool inPerson = false;
    bool inTelephony = false;
    Contact contact;
    bool more = true;
    while (more && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            --depth;
            // The depth is already that of the parent here: a contact opens at depth 3, so its end
            // tag leaves 2. A deeper element of the same name does not end the contact.
            if (inContact && name == u"contact" && depth == 2) {
                inContact = false;
                more = store(contact, result);
            } else if (name == u"person") {
                inPerson = false;
            } else if (name == u"telephony") {
                inTelephony = false;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QStringView name = xml.name();
        if (!rootSeen) {
            rootSeen = true;
            if (name != u"phonebooks") {
                result.refusal =
                    QStringLiteral("sie ist kein Telefonbuch einer FRITZ!Box, denn sie "
                                   "beginnt mit <%1> statt <phonebooks>")
                        .arg(ContactReadResult::clipped(name.toString()));
                return result;
            }
            continue;
        }
        if (depth > kMaxDepth) {
            result.addProblem(QStringLiteral("Zeile %1: Die Elemente sind tiefer als %2 Ebenen "
                                             "verschachtelt; der Rest wird nicht gelesen.")
                                  .arg(xml.lineNumber())
                                  .arg(kMaxDepth));
            more = false;
        } else if (depth == 3 && name == u"contact") {
            // The fresh Contact clears the name and numbers of the one before. The name of the
            // element at depth 2 is not checked.
            inContact = true;
            contact = Contact{int(xml.lineNumber()), {}, {}, 0};
        } else if (inContact && depth == 4) {
            // Every child of the contact sets both flags anew, so realName and number count only
            // directly inside their own parent.
            inPerson = name == u"person";
            inTelephony = name == u"telephony";
        } else if (inPerson && depth == 5 && name == u"realName") {
            contact.name = elementText(xml).simplified();
            // elementText() has consumed the end tag, so the branch for end tags does not see it
            // and the depth must be taken back here. Otherwise the contact's end tag would leave 3
            // instead of 2 and the contact would not be stored.
            --depth;
        } else if (inTelephony && depth == 5 && name == u"number") {
            // The type must be read first: the attributes belong to the current start tag, and
            // elementText() moves the reader past it.
            const Kind kind = kindOfType(xml.attributes().value(QLatin1String("type")));
            const QString number = elementText(xml).trimmed();
            --depth;
            // An empty number is not counted. The comparison uses the count before this number, so
            // the list takes exactly as many as the cap allows, while the count keeps rising for
            // store() to notice the excess.
            if (!number.isEmpty() &&
                contact.numberCount++ < ContactReadResult::kMaxNumbersPerContact)
                contact.numbers.append({number, kind});
        }
    }
    // After a stop at the record limit or the depth limit, more is false and no XML problem is
    // added on top.
    if (xml.hasError() && more) {
        // Qt's own text is English; the position is what helps.
        result.addProblem(QStringLiteral("Zeile %1, Spalte %2: Hier ist die Datei kein "
                                         "wohlgeformtes XML; der Rest wird nicht gelesen.")
                              .arg(xml.lineNumber())
                              .arg(xml.columnNumber()));
        // The contact that was open at the error is stored with what was read of it. The return
        // value does not matter, as the reading is over.
        if (inContact)
            store(contact, result);
    }
    result.finish();
    return result;
}
