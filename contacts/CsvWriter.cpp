/*
 * Builds the CSV text in memory: the constructor puts the byte order mark first, and rows are
 * appended to the same buffer in the order of the calls. Each field passes the formula guard
 * before the quoting decision, which therefore looks at the text as it is stored.
 */
#include "CsvWriter.h"

namespace {

// After any "'" it begins with, the text begins as a formula would.
bool needsGuard(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u'\'')
        ++i;
    if (i == text.size())
        return false;
    const QChar c = text[i];
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

} // namespace

CsvWriter::CsvWriter() : m_data("\xEF\xBB\xBF") {}

QString CsvWriter::guarded(const QString &field)
{
    return needsGuard(field) ? u'\'' + field : field;
}

QString CsvWriter::unguarded(const QString &field)
{
    // Takes off one "'", and only where guarded() could have put it: "'=A1" becomes "=A1", while
    // "'abc" stays as it is.
    return field.startsWith(u'\'') && needsGuard(field) ? field.mid(1) : field;
}

void CsvWriter::addRow(const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_data.append(';');
        const QString f = guarded(fields[i]);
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
