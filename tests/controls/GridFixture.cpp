/*
 * Builds a small window around a real table file and lets a test work on it as a user would. The
 * table feeds a data source, and grid and navigator both hang on that source, so they share one
 * current row and one editing state. What was stored is read back from the bytes of the file, not
 * through the table. Keys go to the focused widget, so show() has to succeed before any are sent.
 */
#include "GridFixture.h"

#include "storage/ListFields.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QtEndian>
#include <functional>

GridFixture::GridFixture(Kind kind, const QList<QStringList> &rows)
{
    if (kind == Kind::Namen) {
        m_table = std::make_unique<ListTable>(ListFields::kNamenTable);
        ListFields::setUpNamen(*m_table);
    } else {
        m_table = std::make_unique<ListTable>(ListFields::kKonfigTable);
        // A stand-in for the setting catalogue that shows plainly which key a row holds.
        ListFields::setUpKonfig(*m_table, [](ListTable::CalcRow &row) {
            ListFields::describeKey(row, [](const QString &key) { return "Taste " + key; });
        });
    }
    m_table->setDirectory(m_dir.path() + QLatin1Char('/'));
    m_table->openOrCreate();
    const int key = m_table->fieldIndex(ListFields::kName);
    // The name is read-only in the Konfig table, so it is opened up while the rows are filled in.
    m_table->field(key).readOnly = false;
    // Konfig has its calculated column in front, so {"MSN1", "1"} is passed on as {"", "MSN1",
    // "1"}.
    for (const QStringList &row : rows)
        m_table->appendValues(kind == Kind::Namen ? row : QStringList{QString()} + row);
    m_table->field(key).readOnly = kind == Kind::Konfig;
    // Appending moves the current row along; the tests start on row 0.
    m_table->first();

    m_dataSource = std::make_unique<DataSource>();
    m_dataSource->setTable(m_table.get());
    m_window = std::make_unique<QWidget>();
    m_window->resize(400, 400);
    auto *layout = new QVBoxLayout(m_window.get());
    // Navigator and grid are children of the window, which deletes them.
    m_navigator = new DBNavigator(m_window.get());
    m_navigator->setObjectName(QStringLiteral("DBNavigatorNamen"));
    m_navigator->setFixedSize(240, 25);
    m_navigator->setDataSource(m_dataSource.get());
    m_grid = new DBGrid(m_window.get());
    m_grid->setObjectName(QStringLiteral("DBGridNamen"));
    m_grid->setDataSource(m_dataSource.get());
    layout->addWidget(m_navigator);
    layout->addWidget(m_grid);
}

// The controls go before the data source they point to, and that before its table. The directory,
// declared first, is removed last.
GridFixture::~GridFixture()
{
    m_window.reset();
    m_dataSource.reset();
}

QString GridFixture::filePath() const
{
    return m_table->filePath();
}

bool GridFixture::show()
{
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    if (!QTest::qWaitForWindowActive(m_window.get()))
        return false;
    m_grid->setFocus();
    return QTest::qWaitFor([this] { return m_grid->hasFocus(); });
}

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as one without records.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Calls visit with the offset and the length of each record the header of the file counts, read
// by offsets from the header alone, independent of the table code. Offsets are not checked
// against the file's size.
void forEachRecord(const QByteArray &bytes,
                   const std::function<void(qsizetype at, qsizetype length)> &visit)
{
    if (bytes.size() < 32)
        return;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const quint32 count = qFromLittleEndian<quint32>(p + 4);
    const quint16 headerLength = qFromLittleEndian<quint16>(p + 8);
    const quint16 recordLength = qFromLittleEndian<quint16>(p + 10);
    // With a header of 97 and records of 41 bytes, record 2 starts at 97 + 2 * 41 = 179.
    for (quint32 r = 0; r < count; ++r)
        visit(headerLength + qsizetype(r) * recordLength, recordLength);
}

} // namespace

QList<QStringList> GridFixture::fileRows() const
{
    const QByteArray bytes = fileBytes(filePath());
    QList<QStringList> rows;
    forEachRecord(bytes, [&](qsizetype at, qsizetype length) {
        if (at + length > bytes.size() || bytes[at] == '*')
            return; // cut off by the end of the file, or deleted
        QStringList fields;
        for (int f = 0; f < 2; ++f) {
            // Byte 0 of a record is the deletion flag, so the fields start at bytes 1 and 21.
            QByteArray field = bytes.mid(at + 1 + f * 20, 20);
            while (field.endsWith(' '))
                field.chop(1);
            fields.append(QString::fromLatin1(field));
        }
        rows.append(fields);
    });
    return rows;
}

QByteArray GridFixture::fileFlags() const
{
    const QByteArray bytes = fileBytes(filePath());
    QByteArray flags;
    forEachRecord(bytes, [&](qsizetype at, qsizetype) {
        if (at < bytes.size())
            flags.append(bytes[at]);
    });
    return flags;
}

QWidget *GridFixture::focus()
{
    return QApplication::focusWidget();
}

void GridFixture::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(focus(), key, modifiers);
}

// The focus is looked up anew for each character: the first may open a cell editor, which then
// gets the rest.
void GridFixture::type(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(focus(), c.toLatin1());
}

// Call this before the key or click that opens the question, since that call returns only once the
// box is closed. A seen that is not null must live until then.
void GridFixture::answerDeleteQuestion(bool yes, QString *seen)
{
    auto *timer = new QTimer;
    int *tries = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, yes, seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            if (seen)
                *seen = box->text();
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        } else if (++*tries < 200) {
            // Keeps polling every 10 ms; the 200th try without a box gives up, after about two
            // seconds.
            return;
        }
        timer->stop();
        // The timer is still emitting its signal here and must not be deleted at once.
        timer->deleteLater();
        delete tries;
    });
    timer->start(10);
}
