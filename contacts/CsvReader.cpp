/*
 * Reads contacts from CSV bytes, one record for each phone number. readContacts() settles the
 * encoding and the delimiter first; then parseRows() cuts the bytes into rows and hands those that
 * hold text to ContactsFromRows::take(). The first such row decides how the rest is read: by
 * column titles, by position (name, then number), or not at all when the file is refused. A false
 * from take() travels back through the callback and stops the parser, both on a refusal and when
 * the result is full.
 */
#include "CsvReader.h"

#include "TextDecoding.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <array>
#include <functional>

namespace {

using Kind = ContactRecord::Kind;

// Counts delimiters outside quotes in the first lines; the one that appears most often and
// equally often in each of those lines wins, ";" on a tie as German spreadsheets write it.
char detectDelimiter(QByteArrayView text)
{
    constexpr std::array<char, 3> kCandidates = {';', ',', '\t'};
    constexpr int kLines = 10;
    std::array<QList<int>, 3> counts;
    std::array<int, 3> current{};
    bool quoted = false;
    int lines = 0;
    for (qsizetype i = 0; i < text.size() && lines < kLines; ++i) {
        const char c = text[i];
        // A doubled quote inside a quoted field flips the state twice and so leaves it as it was,
        // which matches the escape that parseRows() undoes.
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '\n' || c == '\r')) {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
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
    // The text ended before the tenth line break, so its last line is still uncounted. After a
    // final line break this adds a 0, which the scoring below passes over.
    if (lines < kLines) {
        for (size_t k = 0; k < kCandidates.size(); ++k)
            counts[k].append(current[k]);
    }
    int best = 0;
    int bestScore = -1;
    for (size_t k = 0; k < kCandidates.size(); ++k) {
        const QList<int> &c = counts[k];
        // A delimiter missing from the first line is out, however often it appears later. If that
        // rules out all three, best stays 0 and ";" is returned, which does no harm to a file with
        // a single column.
        if (c.isEmpty() || c.first() == 0)
            continue;
        // Consistent over the lines that hold text scores its count; inconsistent scores less.
        bool consistent = true;
        for (int n : c) {
            if (n != 0 && n != c.first())
                consistent = false;
        }
        // The weight lets a steady delimiter beat a more frequent but irregular one: one ";" in
        // each line scores 4, three commas in the first line and a varying number later score 3.
        // Five such commas would still win with 5.
        const int score = c.first() * (consistent ? 4 : 1);
        // Strictly greater, so on equal scores the earlier candidate stays; the order of
        // kCandidates is the order of preference.
        if (score > bestScore) {
            bestScore = score;
            best = int(k);
        }
    }
    return kCandidates[size_t(best)];
}

// parseRows() refills a single Row for the whole file, so a callback that wants to keep anything
// beyond its own call must copy it.
struct Row
{
    QList<QByteArray> fields; // at most kMaxColumns, each at most kMaxFieldBytes
    qsizetype columns = 0;    // how many the line had
    int line = 0;             // where the row starts, counted from 1
};

// Splits the bytes into rows. Works on the undecoded bytes: the delimiters, quotes and line ends
// are ASCII in UTF-8 and Windows-1252 alike, and only the kept fields are decoded later.
void parseRows(QByteArrayView text, char delimiter, const std::function<bool(const Row &)> &take)
{
    Row row;
    QByteArray field;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the field began with a quote
    bool rowHasText = false;
    int line = 1;
    row.line = 1;
    // Bytes past the limit are dropped, but the loop goes on reading them, so quotes, delimiters
    // and line ends in an overlong field are still recognised and the next field starts in the
    // right place.
    const auto append = [&](char c) {
        if (field.size() < CsvReader::kMaxFieldBytes)
            field.append(c);
    };
    // Fields past kMaxColumns are not stored but still counted, so that take() can report the real
    // width of the line.
    const auto endField = [&] {
        if (row.fields.size() < CsvReader::kMaxColumns)
            row.fields.append(field);
        ++row.columns;
        field.clear();
        wasQuoted = false;
    };
    // Closes the last field and passes the row on, unless it held nothing but blanks. A row of
    // delimiters alone, such as ";;", counts as text and is passed on. The result is false only
    // when the callback wants no more rows.
    const auto endRow = [&]() -> bool {
        endField();
        bool keep = true;
        if (rowHasText)
            keep = take(row);
        row.fields.clear();
        row.columns = 0;
        rowHasText = false;
        return keep;
    };
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        const bool crlf = c == '\r' && i + 1 < size && text[i + 1] == '\n';
        if (quoted) {
            if (c == '"') {
                // Two quotes inside a quoted field stand for one: the bytes "a ""b""" in a cell
                // become a "b".
                if (i + 1 < size && text[i + 1] == '"') {
                    append('"');
                    ++i;
                } else {
                    // Only the quoting ends here, not the field. What follows up to the next
                    // delimiter is appended as plain text, so "ab"c gives abc.
                    quoted = false;
                }
            } else if (crlf) {
                // A line break inside a field keeps its meaning as one break.
                append('\n');
                ++i;
                // Breaks inside quotes advance the count for later rows, while row.line keeps the
                // line this row began on, which is the one messages name.
                ++line;
            } else {
                if (c == '\n' || c == '\r')
                    ++line;
                append(c == '\r' ? '\n' : c);
            }
            continue;
        }
        // A quote opens a quoted field only when nothing but blanks stands before it, and those
        // blanks are discarded; in a cell like 5" it is an ordinary character. wasQuoted keeps a
        // field from being opened a second time after an empty pair of quotes.
        if (c == '"' && field.trimmed().isEmpty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
            field.clear();
            rowHasText = true;
        } else if (c == delimiter) {
            endField();
            rowHasText = true;
        } else if (c == '\n' || c == '\r') {
            if (crlf)
                ++i;
            if (!endRow())
                return;
            ++line;
            row.line = line;
        } else {
            append(c);
            if (c != ' ' && c != '\t')
                rowHasText = true;
        }
    }
    // The last row may lack a line break. A quote that is never closed also ends here, with the
    // rest of the file as one field cut to kMaxFieldBytes.
    if (rowHasText || !field.isEmpty())
        endRow();
}

enum class Role { Other, Name, Given, Middle, Family, Company, Number, PairLabel, PairValue };

// What one column of the file means. Built with its defaults it stands for a column to ignore,
// which is what classify() returns for an unknown title.
struct Column
{
    Role role = Role::Other;
    Kind kind = Kind::Unknown;
    int pair = 0; // the N of an online address book's "Phone N - Label" and "Phone N - Value"
};

// Titles are compared in lower case without blanks.
QString normalizedTitle(QStringView title)
{
    QString out;
    out.reserve(title.size());
    for (const QChar c : title) {
        if (!c.isSpace())
            out.append(c.toLower());
    }
    return out;
}

// The column titles of the programs people export from: German and English Outlook, Outlook.com,
// Thunderbird, both layouts of Google Contacts, and spreadsheets made by hand. Outlook's "Privat"
// is the private flag ("Ein"/"Aus"), not a number.
const QHash<QString, Column> &titleTable()
{
    static const QHash<QString, Column> table = [] {
        struct Entry
        {
            const char *title;
            Role role;
            Kind kind;
        };
        static const Entry kEntries[] = {
            {"Name", Role::Name, Kind::Unknown},
            {"Anzeigename", Role::Name, Kind::Unknown},
            {"Display Name", Role::Name, Kind::Unknown},
            {"Full Name", Role::Name, Kind::Unknown},
            {"Vollständiger Name", Role::Name, Kind::Unknown},
            {"Vorname", Role::Given, Kind::Unknown},
            {"First Name", Role::Given, Kind::Unknown},
            {"Given Name", Role::Given, Kind::Unknown},
            {"Weitere Vornamen", Role::Middle, Kind::Unknown},
            {"Zweiter Vorname", Role::Middle, Kind::Unknown},
            {"Middle Name", Role::Middle, Kind::Unknown},
            {"Additional Name", Role::Middle, Kind::Unknown},
            {"Nachname", Role::Family, Kind::Unknown},
            {"Last Name", Role::Family, Kind::Unknown},
            {"Family Name", Role::Family, Kind::Unknown},
            {"Surname", Role::Family, Kind::Unknown},
            {"Firma", Role::Company, Kind::Unknown},
            {"Unternehmen", Role::Company, Kind::Unknown},
            {"Organisation", Role::Company, Kind::Unknown},
            {"Company", Role::Company, Kind::Unknown},
            {"Organization", Role::Company, Kind::Unknown},
            {"Organization Name", Role::Company, Kind::Unknown},
            {"Organization 1 - Name", Role::Company, Kind::Unknown},
            {"Mobil", Role::Number, Kind::Mobile},
            {"Mobiltelefon", Role::Number, Kind::Mobile},
            {"Mobilnummer", Role::Number, Kind::Mobile},
            {"Mobil-Tel.-Nr.", Role::Number, Kind::Mobile},
            {"Handy", Role::Number, Kind::Mobile},
            {"Handynummer", Role::Number, Kind::Mobile},
            {"Mobile", Role::Number, Kind::Mobile},
            {"Mobile Phone", Role::Number, Kind::Mobile},
            {"Mobile Number", Role::Number, Kind::Mobile},
            {"Cell Phone", Role::Number, Kind::Mobile},
            {"Telefon privat", Role::Number, Kind::Home},
            {"Telefon (privat)", Role::Number, Kind::Home},
            {"Tel. privat", Role::Number, Kind::Home},
            {"Home Phone", Role::Number, Kind::Home},
            {"Telefon geschäftlich", Role::Number, Kind::Work},
            {"Telefon (geschäftlich)", Role::Number, Kind::Work},
            {"Telefon dienstlich", Role::Number, Kind::Work},
            {"Tel. dienstlich", Role::Number, Kind::Work},
            {"Telefon Firma", Role::Number, Kind::Work},
            {"Business Phone", Role::Number, Kind::Work},
            {"Work Phone", Role::Number, Kind::Work},
            {"Company Main Phone", Role::Number, Kind::Work},
            {"Fax", Role::Number, Kind::Fax},
            {"Telefax", Role::Number, Kind::Fax},
            {"Fax geschäftlich", Role::Number, Kind::Fax},
            {"Fax privat", Role::Number, Kind::Fax},
            {"Weiteres Fax", Role::Number, Kind::Fax},
            {"Fax-Nummer", Role::Number, Kind::Fax},
            {"Business Fax", Role::Number, Kind::Fax},
            {"Home Fax", Role::Number, Kind::Fax},
            {"Other Fax", Role::Number, Kind::Fax},
            {"Fax Number", Role::Number, Kind::Fax},
            {"Telefon", Role::Number, Kind::Unknown},
            {"Telefonnummer", Role::Number, Kind::Unknown},
            {"Rufnummer", Role::Number, Kind::Unknown},
            {"Nummer", Role::Number, Kind::Unknown},
            {"Tel", Role::Number, Kind::Unknown},
            {"Tel.", Role::Number, Kind::Unknown},
            {"Phone", Role::Number, Kind::Unknown},
            {"Telephone", Role::Number, Kind::Unknown},
            {"Phone Number", Role::Number, Kind::Unknown},
            {"Haupttelefon", Role::Number, Kind::Other},
            {"Weiteres Telefon", Role::Number, Kind::Other},
            {"Autotelefon", Role::Number, Kind::Other},
            {"Telefon Assistent", Role::Number, Kind::Other},
            {"Rückmeldung", Role::Number, Kind::Other},
            {"ISDN", Role::Number, Kind::Other},
            {"Primary Phone", Role::Number, Kind::Other},
            {"Other Phone", Role::Number, Kind::Other},
            {"Car Phone", Role::Number, Kind::Other},
            {"Assistant's Phone", Role::Number, Kind::Other},
            {"Callback", Role::Number, Kind::Other},
            {"Radio Phone", Role::Number, Kind::Other},
        };
        QHash<QString, Column> t;
        // The keys pass through the same normalizedTitle() as the titles looked up later; "Tel.
        // privat" is stored as "tel.privat". An entry added in its readable spelling therefore
        // matches without further work.
        for (const Entry &e : kEntries)
            t.insert(normalizedTitle(QString::fromUtf8(e.title)), Column{e.role, e.kind, 0});
        return t;
    }();
    return table;
}

// Tries the numbered label and value titles first, then the exact title, and last the title
// without its trailing digits. The exact lookup has to come before the digits are cut, so that a
// listed title ending in a digit would keep its own meaning.
Column classify(const QString &title)
{
    const QString t = normalizedTitle(title);
    // "Phone 1 - Label" and "Phone 1 - Value" of online address books (the older layout says
    // "Type"), and the same in German.
    static const QRegularExpression kPair(
        QStringLiteral("^(?:phone|telefon)(\\d{1,4})[-–](type|label|typ|value|wert)$"));
    // With the blanks gone, "Phone 1 - Value" arrives as "phone1-value" and yields PairValue with
    // pair 1. At most four digits are accepted, so toInt() cannot overflow.
    if (const QRegularExpressionMatch m = kPair.match(t); m.hasMatch()) {
        const QString part = m.captured(2);
        const bool value = part == QLatin1String("value") || part == QLatin1String("wert");
        return Column{value ? Role::PairValue : Role::PairLabel, Kind::Unknown,
                      m.captured(1).toInt()};
    }
    if (const auto it = titleTable().constFind(t); it != titleTable().cend())
        return *it;
    // "Home Phone 2", "Telefon geschäftlich 2", "Mobiltelefon 2": a second column of a kind.
    qsizetype end = t.size();
    while (end > 0 && t[end - 1].isDigit())
        --end;
    // A title made of digits alone leaves end at 0 and is not looked up; such a cell is more
    // likely a number in a file without header.
    if (end < t.size() && end > 0) {
        // Only number columns may repeat this way: "Home Phone 2" is read as "Home Phone", but
        // "Firma 2" stays unknown and is ignored.
        if (const auto it = titleTable().constFind(t.first(end));
            it != titleTable().cend() && it->role == Role::Number)
            return *it;
    }
    return {};
}

// What an online address book's label says the number is: "Mobile", "* Home" (the star marks
// the main number), "Work", "Work Fax", or a word the user made up.
Kind kindOfLabel(const QString &label)
{
    QString t = normalizedTitle(label);
    if (t.startsWith(u'*'))
        t.remove(0, 1);
    if (t.isEmpty())
        return Kind::Unknown;
    // Tested before the other words and anywhere in the label, so that "Work Fax" and "Home Fax"
    // become fax numbers; the words below must match the whole label.
    if (t.contains(QLatin1String("fax")))
        return Kind::Fax;
    for (const char *word : {"mobile", "mobil", "cell", "handy"}) {
        if (t == QLatin1String(word))
            return Kind::Mobile;
    }
    for (const char *word : {"home", "privat", "zuhause"}) {
        if (t == QLatin1String(word))
            return Kind::Home;
    }
    for (const char *word : {"work", "geschäftlich", "arbeit", "büro", "dienstlich"}) {
        // This list holds umlauts, which take two bytes each in UTF-8 and would not match if read
        // as Latin-1.
        if (t == QString::fromUtf8(word))
            return Kind::Work;
    }
    return Kind::Other;
}

// A first cell of a file without header: something a phone could dial.
bool looksLikeNumber(const QString &text)
{
    int digits = 0;
    for (const QChar c : text) {
        if (c.isDigit())
            ++digits;
        else if (!QStringLiteral(" +-/().").contains(c))
            return false;
    }
    // At least one digit is required, so an empty cell or a lone "-" does not pass, while "+49
    // (30) 123" does.
    return digits > 0;
}

struct Number
{
    QString value;
    Kind kind = Kind::Unknown;
};

// Turns rows into records and keeps what the first row taught it: whether there is a header and
// what each column means. It holds only a reference to the result, which must outlive it, and it
// has to see the rows in file order.
class ContactsFromRows
{
public:
    ContactsFromRows(ContactReadResult &result, bool utf8) : m_result(result), m_utf8(utf8) {}

    bool take(const Row &row)
    {
        // Reported for the first row that is too wide only; a file with thousands of such rows
        // would otherwise use up the list of problems.
        if (row.columns > CsvReader::kMaxColumns && !m_reportedWidth) {
            m_reportedWidth = true;
            m_result.addProblem(QStringLiteral("Zeile %1 hat %2 Spalten; gelesen werden nur die "
                                               "ersten %3.")
                                    .arg(row.line)
                                    .arg(row.columns)
                                    .arg(CsvReader::kMaxColumns));
        }
        if (m_first) {
            m_first = false;
            if (!readHeader(row))
                return false;
            // A header row is used up here. Without a header, the first row is already a contact
            // and falls through to takeByPosition().
            if (m_header)
                return true;
        }
        return m_header ? takeByTitles(row) : takeByPosition(row);
    }

private:
    QString text(const Row &row, qsizetype column) const
    {
        // Rows may be shorter than the header, as some programs leave out empty cells at the end;
        // a missing cell reads as an empty one.
        if (column >= row.fields.size())
            return {};
        const QByteArray &bytes = row.fields[column];
        return (m_utf8 ? QString::fromUtf8(bytes) : TextDecoding::decode(bytes, "WINDOWS-1252"))
            .trimmed();
    }

    // False when the file is refused.
    bool readHeader(const Row &row)
    {
        bool known = false;
        bool number = false;
        bool dialable = false;
        for (qsizetype i = 0; i < row.fields.size(); ++i) {
            const QString title = text(row, i);
            const Column c = classify(title);
            // Appended for unknown titles too, so that the index in m_columns stays the index of
            // the field in later rows.
            m_columns.append(c);
            known = known || c.role != Role::Other;
            number = number || c.role == Role::Number || c.role == Role::PairValue;
            dialable = dialable || looksLikeNumber(title);
        }
        if (number) {
            m_header = true;
            for (const Column &c : std::as_const(m_columns)) {
                m_hasGiven = m_hasGiven || c.role == Role::Given;
                m_hasFamily = m_hasFamily || c.role == Role::Family;
            }
            return true;
        }
        m_columns.clear();
        // No number column was found. A known title such as "Vorname" shows that this is a header,
        // and a row without anything dialable cannot be a contact, so both are refused. "Anna;0170
        // 1234" has neither obstacle and is read by position, with m_columns left empty.
        if (known || !dialable) {
            m_result.refusal =
                QStringLiteral("ihre Kopfzeile nennt keine Spalte mit Rufnummern (etwa "
                               "\"Telefon\", \"Mobiltelefon\", \"Mobile Phone\" oder \"Phone 1 - "
                               "Value\")");
            return false;
        }
        return true;
    }

    bool takeByTitles(const Row &row)
    {
        QString name, given, middle, family, company;
        QList<Number> numbers;
        QHash<int, Kind> pairKinds;
        // The labels are gathered in a pass of their own, because a label column may stand after
        // the value it describes.
        for (qsizetype i = 0; i < row.fields.size() && i < m_columns.size(); ++i) {
            if (m_columns[i].role == Role::PairLabel)
                pairKinds.insert(m_columns[i].pair, kindOfLabel(text(row, i)));
        }
        for (qsizetype i = 0; i < row.fields.size() && i < m_columns.size(); ++i) {
            const Column &column = m_columns[i];
            if (column.role == Role::Other || column.role == Role::PairLabel)
                continue;
            const QString value = text(row, i).simplified();
            switch (column.role) {
            // When several columns carry a full name, the first filled one wins; the same holds
            // for the company below.
            case Role::Name:
                if (name.isEmpty())
                    name = value;
                break;
            case Role::Given:
                given = value;
                break;
            case Role::Middle:
                middle = value;
                break;
            case Role::Family:
                family = value;
                break;
            case Role::Company:
                if (company.isEmpty())
                    company = value;
                break;
            case Role::Number:
                if (!value.isEmpty())
                    numbers.append({value, column.kind});
                break;
            case Role::PairValue:
                // Several numbers of one label share a cell, joined by " ::: ".
                for (const QString &part : value.split(QLatin1String(":::"))) {
                    // "0170 1 ::: 0171 2" gives two numbers of the same kind. A pair without a
                    // label column yields Kind::Unknown, the zero value that QHash::value()
                    // returns for a missing key.
                    if (!part.trimmed().isEmpty())
                        numbers.append({part.trimmed(), pairKinds.value(column.pair)});
                }
                break;
            case Role::Other:
            case Role::PairLabel:
                break;
            }
        }
        // Beside "Vorname" without "Nachname", a spreadsheet's "Name" is the family name.
        if (m_hasGiven && !m_hasFamily && !name.isEmpty()) {
            family = name;
            name.clear();
        }
        // A full name from the file has priority over one put together from its parts.
        // simplified() removes the double blanks that empty parts leave behind.
        if (name.isEmpty())
            name = QStringList{given, middle, family}.join(u' ').simplified();
        return store(row.line, name, company, numbers);
    }

    // Without titles the first column is the name and the second the number; further columns are
    // ignored, and the company stays empty.
    bool takeByPosition(const Row &row)
    {
        QList<Number> numbers;
        if (const QString number = text(row, 1); !number.isEmpty())
            numbers.append({number, Kind::Unknown});
        return store(row.line, text(row, 0).simplified(), {}, numbers);
    }

    // Both ways of reading a row end here. The result is false only when add() finds the list
    // full, which stops the parser.
    bool store(int line, const QString &person, const QString &company, QList<Number> numbers)
    {
        const QString name = person.isEmpty() ? company : person;
        // The whole contact is left out, not just the numbers past the limit, and reading goes on
        // with the next row.
        if (numbers.size() > ContactReadResult::kMaxNumbersPerContact) {
            m_result.skipContactWithTooManyNumbers(line, name, numbers.size());
            return true;
        }
        // The empty number keeps the contact in the result, so ContactImport::plan() can list it
        // with a reason instead of losing it silently.
        if (numbers.isEmpty())
            numbers.append(Number{}); // reported as a row without a number
        for (const Number &n : std::as_const(numbers)) {
            ContactRecord record;
            record.name = name;
            record.company = company;
            record.number = n.value;
            record.kind = n.kind;
            record.label = numbers.size() > 1 ? ContactRecord::labelOf(n.kind) : QString();
            // All numbers of a row share line, name and company; ContactImport::plan() compares
            // exactly these three to put a contact's numbers together again.
            record.line = line;
            if (!m_result.add(std::move(record)))
                return false;
        }
        return true;
    }

    ContactReadResult &m_result;
    const bool m_utf8;
    bool m_first = true;
    bool m_header = false;
    bool m_hasGiven = false;
    bool m_hasFamily = false;
    bool m_reportedWidth = false;
    QList<Column> m_columns;
};

} // namespace

ContactReadResult CsvReader::readContacts(const QByteArray &data)
{
    ContactReadResult result;
    bool marked = false;
    const QByteArray bytes = TextDecoding::toUtf8IfMarked(data, &marked);
    // Decided once for the whole file: unless it was marked or its bytes are valid UTF-8
    // throughout, every field is decoded as Windows-1252.
    const bool utf8 = marked || TextDecoding::isUtf8(bytes);
    // Only a view, so bytes must stay alive and unchanged until parseRows() has returned.
    const QByteArrayView text(bytes);
    ContactsFromRows contacts(result, utf8);
    // The first 64 KiB are enough to choose the delimiter, and the limit keeps a huge file without
    // line breaks from being scanned twice.
    parseRows(text, detectDelimiter(text.first(std::min<qsizetype>(text.size(), 64 * 1024))),
              [&](const Row &row) { return contacts.take(row); });
    // Comes after the last row, since only then are the counts of left-out problems and the
    // truncated flag final.
    result.finish();
    return result;
}
