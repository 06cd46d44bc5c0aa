#pragma once

#include "ContactRecord.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

// Writes the XML phone book a FRITZ!Box router imports, in the structure it exports itself:
// phonebooks/phonebook/contact, each with person/realName and telephony/number (type home,
// mobile, work or fax_work). One contact a row; the router dials the numbers as the phone does.
class FritzBoxWriter
{
public:
    explicit FritzBoxWriter(const QString &bookName = QStringLiteral("Telefonbuch"));
    void addContact(const QString &name, const QString &number,
                    ContactRecord::Kind kind = ContactRecord::Kind::Unknown);
    // Closes the open elements; call once after the last contact.
    const QByteArray &data();

private:
    QByteArray m_data;
    QXmlStreamWriter m_xml{&m_data};
    int m_contacts = 0;
    bool m_finished = false;
};
