#pragma once

#include <QByteArray>
#include <QStringList>

// Writes CSV for German spreadsheets: UTF-8 with a byte order mark (without it they read umlauts
// as Windows-1252), ";" between fields, CRLF, quotes only where a field needs them. A field that
// a spreadsheet would run as a formula is written with a leading "'" (guarded()).
class CsvWriter
{
public:
    CsvWriter();
    void addRow(const QStringList &fields);
    const QByteArray &data() const { return m_data; }

    // A spreadsheet runs a cell that begins with "=", "+", "-", "@", Tab or CR as a formula
    // ("=SUMME(A1)", "@Heim"); a leading "'" makes it text. A field that already begins with "'"
    // and one of those gets another "'", so that unguarded() gives back exactly what was written.
    static QString guarded(const QString &field);
    static QString unguarded(const QString &field);

private:
    QByteArray m_data;
};
