#include "ContactImport.h"

#include "CsvReader.h"
#include "DialNumber.h"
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

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

qsizetype codePoints(const QString &text)
{
    return text.toUcs4().size();
}

QString firstCodePoints(const QString &text, qsizetype count)
{
    const QList<uint> ucs4 = text.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(ucs4.constData()),
                             std::min(count, ucs4.size()));
}

// Names come in many shapes: composed umlauts ("u" + combining diaeresis from some phones would
// not fit the table's character set), control characters, surrounding blanks.
QString cleanName(const QString &raw)
{
    QString name = raw.normalized(QString::NormalizationForm_C);
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return name.trimmed();
}

QString key(const QString &name, const QString &number)
{
    return name + QChar(0x1F) + number;
}

} // namespace

ContactReadResult ContactImport::read(const QByteArray &data, ContactFormat format)
{
    return format == ContactFormat::VCard ? VCardReader::read(data) : CsvReader::readContacts(data);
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

    QSet<QString> present;                // name and number of every stored row
    QHash<QString, QString> nameOfNumber; // the first name seen with each number
    for (int row = 0, rows = table.rowCount(); row < rows; ++row) {
        const QString name = table.value(row, nameIndex);
        QString number = table.value(row, numberIndex);
        number.remove(u' ');
        present.insert(key(name, number));
        if (!nameOfNumber.contains(number))
            nameOfNumber.insert(number, name);
    }

    QSet<QString> planned; // name and number of every row this import adds
    ImportPlan plan;
    plan.problems = read.problems;
    plan.entries.reserve(read.records.size());
    for (const ContactRecord &record : read.records) {
        ImportPlan::Entry e;
        e.source = record;
        QString name = cleanName(record.name);
        if (name.isEmpty()) {
            e.skipReason = QStringLiteral("kein Name");
            plan.entries.append(e);
            continue;
        }
        const QString label = cleanName(record.label);
        if (!label.isEmpty() && codePoints(name) + 3 + codePoints(label) <= nameSize)
            name += QStringLiteral(" (") + label + u')';
        e.source.name = name; // the summary shows the name as it was before the cut
        if (codePoints(name) > nameSize) {
            name = firstCodePoints(name, nameSize).trimmed();
            e.nameCut = true;
        }
        // The table's own conversion decides the stored text; what it could not hold comes
        // back as "?" where the name had another character.
        const QString stored = table.tableToScreenText(table.screenToTableText(name, nameSize));
        const QList<uint> before = name.toUcs4();
        const QList<uint> after = stored.toUcs4();
        for (qsizetype i = 0; i < before.size() && i < after.size(); ++i) {
            if (before[i] != after[i] && after[i] == u'?') {
                const QString c =
                    QString::fromUcs4(reinterpret_cast<const char32_t *>(&before[i]), 1);
                if (!e.replaced.contains(c))
                    e.replaced += c;
            }
        }
        e.name = stored;

        DialNumber::Outcome outcome = DialNumber::Outcome::Empty;
        e.number = DialNumber::toDialable(record.number, homeCountry, &outcome);
        e.numberChanged = outcome == DialNumber::Outcome::Dropped;

        if (const QString rule = NameRule::message(e.name); !rule.isEmpty()) {
            e.skipReason = QStringLiteral("Name abgelehnt: ") + rule;
        } else if (outcome == DialNumber::Outcome::Empty) {
            e.skipReason = QStringLiteral("keine Rufnummer");
        } else if (!DialNumber::fitsField(e.number, numberSize)) {
            e.skipReason = QStringLiteral("Rufnummer hat mehr als %1 Ziffern").arg(numberSize);
        } else if (present.contains(key(e.name, e.number))) {
            e.skipReason = QStringLiteral("steht schon in der Namensliste");
        } else if (planned.contains(key(e.name, e.number))) {
            e.skipReason = QStringLiteral("steht mehrmals in der Datei");
        } else {
            const auto other = nameOfNumber.constFind(e.number);
            if (other != nameOfNumber.cend())
                e.sameNumberAs = *other;
            else
                nameOfNumber.insert(e.number, e.name);
            planned.insert(key(e.name, e.number));
        }
        plan.entries.append(e);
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
    errno = 0;
    const QByteArray data = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2.")
                 .arg(shown, errno != 0 ? SystemFault::text(errno) : file.errorString()));
    ImportPlan plan = ContactImport::plan(read(data, format), table, homeCountry);
    plan.fileName = QFileInfo(path).fileName();
    return plan;
}

void ContactImport::apply(const ImportPlan &plan, ListTable &table)
{
    table.appendRows(plan.rows());
}
