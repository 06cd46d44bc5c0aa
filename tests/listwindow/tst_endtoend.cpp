#include "MessageBoxCatcher.h"

#include "config/F_ziele.h"
#include "controls/DataSource.h"
#include "controls/Gauge95.h"
#include "link/ComDrv32.h"
#include "namelist/F_namen.h"
#include "shell/Application.h"
#include "shell/ProgramDir.h"
#include "storage/ListTable.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using Entries = QList<QPair<QByteArray, QByteArray>>;

// The windows against the simulated phone adapter on a real pseudo-terminal: what the adapter
// holds after an upload must be what the table holds, byte for byte.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nameListRoundTrip();
    void configurationRoundTrip();
    void hangUpDuringAnUploadLeavesTheWindowUsable();

private:
    void startAdapter(const QStringList &extra = {});
    Entries adapterFile(const QString &name);
    Entries tableFile(const QString &name) const;
    void click(const char *button);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_adapter;
    std::unique_ptr<ListForm> m_form;
};

void TestEndToEnd::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    ProgramDir::setPath(m_dir->path());
}

void TestEndToEnd::cleanup()
{
    if (m_form)
        m_form->hide();
    m_form.reset();
    if (m_adapter) {
        m_adapter->terminate();
        m_adapter->waitForFinished(5000);
    }
    m_adapter.reset();
    ProgramDir::setPath(QString());
    m_dir.reset();
}

void TestEndToEnd::startAdapter(const QStringList &extra)
{
    m_adapter = std::make_unique<QProcess>();
    m_adapter->start(QStringLiteral(VELKARO_SIM),
                     QStringList{"--dir", m_dir->path(), "--port", "2", "--pace", "0", "--names",
                                 m_dir->filePath("sim-namen.txt"), "--config",
                                 m_dir->filePath("sim-konfig.txt")} +
                         extra);
    QVERIFY(m_adapter->waitForStarted());
    QTRY_VERIFY(m_adapter->canReadLine());
    QVERIFY(m_adapter->readLine().startsWith("ready "));
}

// Asks the adapter to save its lists, then reads them back: one "key,value" line per entry.
Entries TestEndToEnd::adapterFile(const QString &name)
{
    const QString path = m_dir->filePath(name);
    QFile::remove(path);
    ::kill(pid_t(m_adapter->processId()), SIGUSR1);
    // The adapter writes a temporary file and renames it into place.
    if (!QTest::qWaitFor([&] { return QFile::exists(path); }, 5000))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Entries entries;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype comma = line.indexOf(',');
        entries.append({line.left(comma), line.mid(comma + 1)});
    }
    return entries;
}

// The table file read on its own, not through the program's storage code: the two 20-byte
// character fields of every record not marked deleted, trailing blanks dropped.
Entries TestEndToEnd::tableFile(const QString &name) const
{
    QFile file(m_dir->filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    auto word = [&](int at) {
        return quint8(bytes[at]) | quint8(bytes[at + 1]) << 8;
    };
    const quint32 count = quint8(bytes[4]) | quint8(bytes[5]) << 8 | quint8(bytes[6]) << 16 |
                          quint32(quint8(bytes[7])) << 24;
    const int headerLength = word(8);
    const int recordLength = word(10);
    Entries entries;
    for (quint32 i = 0; i < count; ++i) {
        const QByteArray record = bytes.mid(headerLength + qsizetype(i) * recordLength, 41);
        if (record.startsWith('*'))
            continue;
        auto field = [&](int at) {
            QByteArray value = record.mid(at, 20);
            while (value.endsWith(' '))
                value.chop(1);
            return value;
        };
        entries.append({field(1), field(21)});
    }
    return entries;
}

void TestEndToEnd::click(const char *button)
{
    m_form->findChild<QPushButton *>(QLatin1String(button))->click();
}

void TestEndToEnd::nameListRoundTrip()
{
    startAdapter();
    const Entries sample = adapterFile("sim-namen.txt");
    QVERIFY(sample.size() >= 20);
    m_form = std::make_unique<TFormNamen>();
    m_form->show();
    click("ButtonGetNamen");
    QTRY_COMPARE_WITH_TIMEOUT(m_form->table()->rowCount(), sample.size(), 10000);
    QCOMPARE(tableFile("namen.DBF"), sample);

    // The user corrects a name, with an umlaut, and stores the row.
    auto *source = m_form->findChild<DataSource *>(QStringLiteral("DataSourceNamen"));
    source->moveTo(1);
    source->edit();
    source->setFieldValue(0, QStringLiteral("Jürgen Groß"));
    source->post();
    QCOMPARE(tableFile("namen.DBF")[1].first, QByteArray("J\x81rgen Gro\xe1"));

    click("ButtonSetNamen");
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::overrideCursor(), nullptr, 20000);
    QCOMPARE(adapterFile("sim-namen.txt"), tableFile("namen.DBF"));
}

void TestEndToEnd::configurationRoundTrip()
{
    startAdapter();
    m_form = std::make_unique<TFormZiele>();
    m_form->show();
    click("ButtonGetNamen");
    QTRY_COMPARE_WITH_TIMEOUT(m_form->table()->rowCount(), 36, 10000);
    QCOMPARE(m_form->statusText(), QStringLiteral(" 36 Einträge gelesen."));
    QCOMPARE(tableFile("Konfig.DBF"), adapterFile("sim-konfig.txt"));

    auto *source = m_form->findChild<DataSource *>(QStringLiteral("DataSourceNamen"));
    ListTable *table = m_form->table();
    const int value = table->fieldIndex(QStringLiteral("Telefon"));
    const QList<QPair<int, QString>> changes{
        {0, "0301111"}, {20, "1"}, {5, QStringLiteral("Büro")}};
    for (const auto &[row, text] : changes) {
        source->moveTo(row);
        source->edit();
        source->setFieldValue(value, text);
        source->post();
    }
    const Entries expected = tableFile("Konfig.DBF");
    QCOMPARE(expected[5].second, QByteArray("B\x81ro"));

    click("ButtonSetNamen");
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::overrideCursor(), nullptr, 20000);
    QCOMPARE(adapterFile("sim-konfig.txt"), expected);
}

void TestEndToEnd::hangUpDuringAnUploadLeavesTheWindowUsable()
{
    // The adapter answers every record line with OK and hangs up after a few of them.
    startAdapter({"--hangup", "60"});
    m_form = std::make_unique<TFormNamen>();
    m_form->show();
    for (int i = 0; i < 150; ++i)
        m_form->table()->appendValues({QStringLiteral("Name %1").arg(i), "0301234567"});
    MessageBoxCatcher boxes;
    click("ButtonSetNamen");
    auto *port = m_form->findChild<TCommPortDriver *>(QStringLiteral("CommPortDriver"));
    QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::overrideCursor(), 2000);
    QVERIFY(port->OutputRoom() == TCommPortDriver::kQueueSize);
    QVERIFY(!m_form->findChild<TGauge95 *>(QStringLiteral("Gauge95Status"))->isVisible());
    QCOMPARE(boxes.texts(), QStringList{});
    // Still usable: closing and showing again finds the adapter's new line.
    m_form->hide();
    m_form->show();
    click("ButtonGetNamen");
    QTRY_VERIFY_WITH_TIMEOUT(m_form->table()->rowCount() > 0, 10000);
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
