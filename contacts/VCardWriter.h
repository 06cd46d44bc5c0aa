#pragma once

#include <QByteArray>
#include <QString>

// Writes vCard 3.0 as address books read it best: UTF-8, CRLF, lines folded at 75 octets, text
// escaped, no quoted-printable.
class VCardWriter
{
public:
    void addCard(const QString &name, const QString &number);
    const QByteArray &data() const { return m_data; }

    static constexpr int kLineOctets = 75;

private:
    void addLine(const QByteArray &line);

    QByteArray m_data;
};
