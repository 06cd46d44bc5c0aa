#pragma once

#include <QByteArray>
#include <QStringList>

// Writes CSV for German spreadsheets: UTF-8 with a byte order mark (without it they read umlauts
// as Windows-1252), ";" between fields, CRLF, quotes only where a field needs them.
class CsvWriter
{
public:
    CsvWriter();
    void addRow(const QStringList &fields);
    const QByteArray &data() const { return m_data; }

private:
    QByteArray m_data;
};
