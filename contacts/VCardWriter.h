#pragma once

#include "ContactRecord.h"

#include <QByteArray>
#include <QString>

// Writes vCard 3.0 as address books read it best: UTF-8, CRLF, lines folded at 75 octets, text
// escaped, no quoted-printable. A row of the name list holds one name, not its parts: N carries it
// whole as the family name rather than a guess at where the given name ends.
class VCardWriter
{
public:
    // number as it is to be written (international form where it has one); kind gives its TYPE.
    void addCard(const QString &name, const QString &number,
                 ContactRecord::Kind kind = ContactRecord::Kind::Unknown);
    const QByteArray &data() const { return m_data; }

    static constexpr int kLineOctets = 75;

private:
    void addLine(const QByteArray &line);

    QByteArray m_data;
};
