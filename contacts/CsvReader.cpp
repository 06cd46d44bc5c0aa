#include "CsvReader.h"

#include "TextDecoding.h"

#include <QList>
#include <array>

namespace {

// Counts delimiters outside quotes in the first lines; the one that appears most often and
// equally often in each of those lines wins, ";" on a tie as German spreadsheets write it.
QChar detectDelimiter(QStringView text)
{
    constexpr std::array<char16_t, 3> kCandidates = {u';', u',', u'\t'};
    constexpr int kLines = 10;
    std::array<QList<int>, 3> counts;
    std::array<int, 3> current{};
    bool quoted = false;
    int lines = 0;
    for (qsizetype i = 0; i < text.size() && lines < kLines; ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && (c == u'\n' || c == u'\r')) {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            for (size_t k = 0; k < kCandidates.size(); ++k) {
                counts[k].append(current[k]);
                current[k] = 0;
            }
            ++lines;
        } else if (!quoted) {
            for (size_t k = 0; k < kCandidates.size(); ++k) {
                if (c == kCandidates[k])
                    ++current[k];
            }
        }
    }
    if (lines < kLines) {
        for (size_t k = 0; k < kCandidates.size(); ++k)
            counts[k].append(current[k]);
    }
    int best = 0;
    int bestScore = -1;
    for (size_t k = 0; k < kCandidates.size(); ++k) {
        const QList<int> &c = counts[k];
        if (c.isEmpty() || c.first() == 0)
            continue;
        // Consistent over the lines that hold text scores its count; inconsistent scores less.
        bool consistent = true;
        for (int n : c) {
            if (n != 0 && n != c.first())
                consistent = false;
        }
        const int score = c.first() * (consistent ? 4 : 1);
        if (score > bestScore) {
            bestScore = score;
            best = int(k);
        }
    }
    return QChar(kCandidates[size_t(best)]);
}

QString decodeText(const QByteArray &data, bool *utf8)
{
    bool bom = false;
    const QByteArray bytes = TextDecoding::toUtf8IfMarked(data, &bom);
    *utf8 = bom || TextDecoding::isUtf8(bytes);
    return *utf8 ? QString::fromUtf8(bytes) : TextDecoding::decode(bytes, "WINDOWS-1252");
}

void parseText(QStringView text, QChar delimiter,
               const std::function<bool(const QStringList &, int)> &row)
{
    QStringList fields;
    QString field;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the field began with a quote
    int line = 1;
    int rowLine = 1;
    bool rowHasText = false;
    const auto endField = [&] {
        // Columns past the limit carry no name or number of any address book: they are not kept,
        // so a row of nothing but delimiters cannot fill the memory.
        if (fields.size() < CsvReader::kMaxColumns)
            fields.append(wasQuoted ? field : field.trimmed());
        field.clear();
        wasQuoted = false;
    };
    const auto endRow = [&]() -> bool {
        endField();
        bool keep = true;
        if (rowHasText)
            keep = row(fields, rowLine);
        fields.clear();
        rowHasText = false;
        return keep;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n' || (c == u'\r' && !(i + 1 < text.size() && text[i + 1] == u'\n')))
                    ++line;
                // A line break inside a field keeps its meaning as one break.
                if (c != u'\r' || !(i + 1 < text.size() && text[i + 1] == u'\n'))
                    field.append(c == u'\r' ? QChar(u'\n') : c);
            }
            continue;
        }
        if (c == u'"' && field.trimmed().isEmpty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
            field.clear();
            rowHasText = true;
        } else if (c == delimiter) {
            endField();
            rowHasText = true;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (!endRow())
                return;
            ++line;
            rowLine = line;
        } else {
            field.append(c);
            if (!c.isSpace())
                rowHasText = true;
        }
    }
    if (rowHasText || !field.isEmpty())
        endRow();
}

enum class Column { Other, Name, Given, Family, Number };

QString labelForHeader(const QString &title)
{
    const QString t = title.toLower();
    if (t.startsWith(QLatin1String("mobil")) || t.contains(QLatin1String("handy")))
        return QStringLiteral("mobil");
    if (t.contains(QLatin1String("fax")))
        return QStringLiteral("Fax");
    if (t.contains(QLatin1String("privat")))
        return QStringLiteral("privat");
    if (t.contains(QLatin1String("dienst")) || t.contains(QLatin1String("geschäft")))
        return QStringLiteral("dienstlich");
    return {};
}

Column classify(const QString &title)
{
    const QString t = title.trimmed().toLower();
    if (t == QLatin1String("name") || t == QLatin1String("anzeigename"))
        return Column::Name;
    if (t == QLatin1String("vorname"))
        return Column::Given;
    if (t == QLatin1String("nachname"))
        return Column::Family;
    // "Telefon (privat)", "Tel. dienstlich", "Mobiltelefon", "Mobil-Tel.-Nr." as the spreadsheets
    // and mail programs title them; "Kundennummer" and the like stay out.
    if (t == QLatin1String("nummer") || t == QLatin1String("tel") ||
        t.startsWith(QLatin1String("tel.")) || t.startsWith(QLatin1String("tel ")))
        return Column::Number;
    for (const char *start : {"telefon", "rufnummer", "mobil", "handy"}) {
        if (t.startsWith(QLatin1String(start)))
            return Column::Number;
    }
    return Column::Other;
}

} // namespace

void CsvReader::parse(const QByteArray &data,
                      const std::function<bool(const QStringList &, int)> &row)
{
    bool utf8 = true;
    const QString text = decodeText(data, &utf8);
    parseText(text,
              detectDelimiter(QStringView(text).first(std::min<qsizetype>(text.size(), 64 * 1024))),
              row);
}

ContactReadResult CsvReader::readContacts(const QByteArray &data)
{
    ContactReadResult result;
    bool first = true;
    QList<Column> columns;
    QStringList titles;
    bool header = false;
    bool hasGiven = false;
    bool hasFamily = false;
    parse(data, [&](const QStringList &fields, int line) {
        if (first) {
            first = false;
            bool name = false;
            bool number = false;
            for (const QString &f : fields) {
                const Column c = classify(f);
                columns.append(c);
                name = name || c == Column::Name || c == Column::Given || c == Column::Family;
                number = number || c == Column::Number;
            }
            header = name && number;
            hasGiven = columns.contains(Column::Given);
            hasFamily = columns.contains(Column::Family);
            if (header) {
                titles = fields;
                return true;
            }
            columns.clear();
        }
        QString name;
        QList<std::pair<QString, QString>> numbers; // number, label
        if (header) {
            QString given;
            QString family;
            for (qsizetype i = 0; i < fields.size() && i < columns.size(); ++i) {
                const QString value = fields[i].simplified();
                switch (columns[i]) {
                case Column::Name:
                    if (name.isEmpty())
                        name = value;
                    break;
                case Column::Given:
                    given = value;
                    break;
                case Column::Family:
                    family = value;
                    break;
                case Column::Number:
                    if (!value.isEmpty())
                        numbers.append({value, labelForHeader(titles[i])});
                    break;
                case Column::Other:
                    break;
                }
            }
            // Beside "Vorname" without "Nachname", a spreadsheet's "Name" is the family name.
            if (hasGiven && !hasFamily && !name.isEmpty()) {
                family = name;
                name.clear();
            }
            if (name.isEmpty())
                name = (given + u' ' + family).trimmed();
        } else {
            name = fields.value(0).simplified();
            if (!fields.value(1).trimmed().isEmpty())
                numbers.append({fields.value(1).trimmed(), QString()});
        }
        if (numbers.isEmpty())
            numbers.append({QString(), QString()}); // reported as a row without a number
        for (const auto &[number, label] : numbers) {
            if (result.records.size() >= ContactReadResult::kMaxRecords) {
                result.truncated = true;
                return false;
            }
            ContactRecord record;
            record.name = name;
            record.number = number;
            record.label = numbers.size() > 1 ? label : QString();
            record.line = line;
            result.records.append(record);
        }
        return true;
    });
    if (result.truncated)
        result.problems.append(QStringLiteral("Die Datei enthält mehr als %1 Rufnummern; nur die "
                                              "ersten %1 werden gelesen.")
                                   .arg(ContactReadResult::kMaxRecords));
    return result;
}
