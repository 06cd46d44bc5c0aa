#include "ContactImport.h"

#include "CsvReader.h"
#include "CsvWriter.h"
#include "DialNumber.h"
#include "FritzBoxReader.h"
#include "PhoneName.h"
#include "VCardReader.h"
#include "storage/ListTable.h"
#include "storage/NameRule.h"
#include "storage/SystemFault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cerrno>
#include <stdexcept>
#include <utility>

namespace {

// The longest label kept as the file gives it: the name keeps at least 11 of its 20 characters.
constexpr int kMaxLabel = 8;

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// The word that tells one of a contact's numbers from the others on the phone's display.
QString labelWord(const ContactRecord &record)
{
    switch (record.kind) {
    case ContactRecord::Kind::Mobile:
        return QStringLiteral("mobil");
    case ContactRecord::Kind::Home:
        return QStringLiteral("privat");
    case ContactRecord::Kind::Work:
        return QStringLiteral("Büro");
    case ContactRecord::Kind::Fax:
        return QStringLiteral("Fax");
    case ContactRecord::Kind::Unknown:
        break;
    }
    const QString label = record.label.simplified();
    const QString l = label.toLower();
    if (l.startsWith(QLatin1String("mobil")) || l == QLatin1String("handy") ||
        l == QLatin1String("cell"))
        return QStringLiteral("mobil");
    if (l == QLatin1String("privat") || l == QLatin1String("home"))
        return QStringLiteral("privat");
    if (l == QLatin1String("dienstlich") || l == QLatin1String("geschäftlich") ||
        l == QLatin1String("büro") || l == QLatin1String("work"))
        return QStringLiteral("Büro");
    if (l.contains(QLatin1String("fax")))
        return QStringLiteral("Fax");
    // A short label of the file's own ("Pager", "Auto") serves as it is; a long one would leave
    // too little of the name.
    if (!label.isEmpty() && PhoneName::length(label) <= kMaxLabel)
        return label;
    return QStringLiteral("Tel.");
}

// One contact's numbers stand one after another, each record carrying the contact's line and
// name.
bool sameContact(const ContactRecord &a, const ContactRecord &b)
{
    return a.line == b.line && a.name == b.name && a.company == b.company;
}

// A row's name and number; the pair shares both strings, so 20,000 keys cost no copies.
using RowKey = std::pair<QString, QString>;

} // namespace

ContactReadResult ContactImport::read(const QByteArray &data, ContactFormat format)
{
    switch (format) {
    case ContactFormat::VCard:
        return VCardReader::read(data);
    case ContactFormat::Csv: {
        // Our own export guards formula-like cells with a "'" (as careful spreadsheets do): the
        // mark is not part of the name or number.
        ContactReadResult result = CsvReader::readContacts(data);
        for (ContactRecord &r : result.records) {
            r.name = CsvWriter::unguarded(r.name);
            r.company = CsvWriter::unguarded(r.company);
            r.number = CsvWriter::unguarded(r.number);
        }
        return result;
    }
    case ContactFormat::FritzBox:
        return FritzBoxReader::read(data);
    }
    return {};
}

ImportPlan ContactImport::plan(const ContactReadResult &read, const ListTable &table,
                               const QString &homeCountry)
{
    const int nameIndex = table.fieldIndex(QStringLiteral("Name"));
    const int numberIndex = table.fieldIndex(QStringLiteral("Telefon"));
    if (nameIndex < 0 || numberIndex < 0 || !table.isOpen())
        fail(QStringLiteral("Die Namensliste ist nicht geöffnet."));
    const int nameSize = table.field(nameIndex).size();
    const int numberSize = table.field(numberIndex).size();

    // The table's own conversion decides what it holds: a character that comes back as it went
    // in. Asked once for each character, as names repeat their letters.
    QHash<char32_t, bool> known;
    const PhoneName::Holds holds = [&](char32_t c) {
        const auto it = known.constFind(c);
        if (it != known.cend())
            return *it;
        const QString s = QString::fromUcs4(&c, 1);
        const bool same = table.tableToScreenText(table.screenToTableText(s, s.size())) == s;
        known.insert(c, same);
        return same;
    };

    QSet<RowKey> present;                 // name and number of every stored row
    QHash<QString, QString> nameOfNumber; // the first name seen with each number
    for (int row = 0, rows = table.rowCount(); row < rows; ++row) {
        const QString name = table.value(row, nameIndex);
        QString number = table.value(row, numberIndex);
        number.remove(u' ');
        present.insert({name, number});
        if (!nameOfNumber.contains(number))
            nameOfNumber.insert(number, name);
    }

    QSet<RowKey> planned; // name and number of every row this import adds
    ImportPlan plan;
    plan.problems = read.problems;
    plan.entries.reserve(read.records.size());
    const QList<ContactRecord> &records = read.records;
    for (qsizetype first = 0, next = 0; first < records.size(); first = next) {
        next = first + 1;
        while (next < records.size() && sameContact(records[first], records[next]))
            ++next;

        // The name once for the contact: a person's name, else the company's.
        // Readers put the company in the name of a contact that names no person.
        const QString person = records[first].name.simplified();
        const QString company = records[first].company.simplified();
        const bool fromCompany = !company.isEmpty() && (person.isEmpty() || person == company);
        const QString raw = fromCompany ? company : person;
        const PhoneName::Result fitted = PhoneName::fit(raw, holds);

        // The numbers, each once: a number written twice for one contact (once as "+49 ...",
        // once as "0...") would fill two rows the display cannot tell apart.
        QList<ImportPlan::Entry> contact;
        QSet<QString> numbersOfContact;
        int distinct = 0;
        for (qsizetype i = first; i < next; ++i) {
            ImportPlan::Entry e;
            e.source = records[i];
            e.fromCompany = fromCompany;
            e.separators = fitted.separators;
            e.transliterated = fitted.transliterated;
            e.dropped = fitted.dropped;
            DialNumber::Outcome outcome = DialNumber::Outcome::Empty;
            e.number = DialNumber::toDialable(records[i].number, homeCountry, &outcome);
            e.numberChanged = outcome == DialNumber::Outcome::Dropped;
            if (raw.isEmpty()) {
                e.skipReason = QStringLiteral("kein Name");
            } else if (fitted.name.isEmpty()) {
                e.skipReason = QStringLiteral("kein darstellbares Zeichen im Namen");
            } else if (outcome == DialNumber::Outcome::Empty) {
                e.skipReason = QStringLiteral("keine Rufnummer");
            } else if (!DialNumber::fitsField(e.number, numberSize)) {
                e.skipReason = QStringLiteral("Rufnummer hat mehr als %1 Ziffern").arg(numberSize);
            } else if (numbersOfContact.contains(e.number)) {
                e.skipReason = QStringLiteral("Rufnummer steht bei diesem Kontakt schon");
            } else {
                numbersOfContact.insert(e.number);
                ++distinct;
            }
            contact.append(e);
        }

        QHash<QString, int> labelsUsed;
        for (ImportPlan::Entry &e : contact) {
            QString label;
            if (distinct > 1 && e.added()) {
                label = PhoneName::fit(labelWord(e.source), holds).name;
                if (label.isEmpty())
                    label = QStringLiteral("Tel.");
                if (const int n = ++labelsUsed[label]; n > 1)
                    label += u' ' + QString::number(n);
            }
            // The label stays whole; the name gives way to it.
            e.wanted = label.isEmpty() ? fitted.name : fitted.name + u' ' + label;
            const QString name = label.isEmpty()
                                     ? PhoneName::cut(fitted.name, nameSize)
                                     : PhoneName::withLabel(fitted.name, label, nameSize);
            e.nameCut = name != e.wanted;
            e.name = table.tableToScreenText(table.screenToTableText(name, nameSize));
            if (!e.added()) {
                plan.entries.append(e);
                continue;
            }
            if (const QString rule = NameRule::message(e.name); !rule.isEmpty()) {
                e.skipReason = QStringLiteral("Name abgelehnt: ") + rule;
            } else if (present.contains({e.name, e.number})) {
                e.skipReason = QStringLiteral("steht schon in der Namensliste");
            } else if (planned.contains({e.name, e.number})) {
                e.skipReason = QStringLiteral("steht mehrmals in der Datei");
            } else {
                const auto other = nameOfNumber.constFind(e.number);
                if (other != nameOfNumber.cend())
                    e.sameNumberAs = *other;
                else
                    nameOfNumber.insert(e.number, e.name);
                planned.insert({e.name, e.number});
            }
            plan.entries.append(e);
        }
    }
    return plan;
}

ImportPlan ContactImport::planFile(const QString &path, ContactFormat format,
                                   const ListTable &table, const QString &homeCountry)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!QFileInfo(path).isFile())
        fail(QStringLiteral("Die Datei \"%1\" gibt es nicht oder sie ist keine gewöhnliche Datei.")
                 .arg(shown));
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2.")
                 .arg(shown, errno != 0 ? SystemFault::text(errno) : file.errorString()));
    if (file.size() > kMaxFileSize)
        fail(QStringLiteral("Die Datei \"%1\" ist zu groß (mehr als %2 MB).")
                 .arg(shown)
                 .arg(kMaxFileSize / (1024 * 1024)));
    // Read into a buffer of the file's own size, and let it go before the plan is made: the
    // records hold all that is needed, and the plan of a large book is the import's peak.
    const ContactReadResult contacts = [&] {
        QByteArray data(file.size(), Qt::Uninitialized);
        errno = 0;
        const qint64 got = file.read(data.data(), data.size());
        if (got < 0 || file.error() != QFileDevice::NoError)
            fail(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2.")
                     .arg(shown, errno != 0 ? SystemFault::text(errno) : file.errorString()));
        data.truncate(got);
        return read(data, format);
    }();
    if (!contacts.refusal.isEmpty())
        fail(QStringLiteral("Die Datei \"%1\" lässt sich nicht importieren: %2.")
                 .arg(shown, contacts.refusal));
    ImportPlan plan = ContactImport::plan(contacts, table, homeCountry);
    plan.fileName = QFileInfo(path).fileName();
    return plan;
}

void ContactImport::apply(const ImportPlan &plan, ListTable &table)
{
    table.appendRows(plan.rows());
}
