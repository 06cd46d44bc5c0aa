#include "CsvWriter.h"

CsvWriter::CsvWriter() : m_data("\xEF\xBB\xBF") {}

void CsvWriter::addRow(const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_data.append(';');
        const QString &f = fields[i];
        // Blanks at either end are quoted too: readers trim unquoted fields.
        const bool quote = f.contains(u';') || f.contains(u'"') || f.contains(u'\n') ||
                           f.contains(u'\r') || f.startsWith(u' ') || f.endsWith(u' ');
        if (quote) {
            QString doubled = f;
            doubled.replace(u'"', QStringLiteral("\"\""));
            m_data.append('"' + doubled.toUtf8() + '"');
        } else {
            m_data.append(f.toUtf8());
        }
    }
    m_data.append("\r\n");
}
