/*
 * Runs the name list and configuration windows against a simulator process on COM2 and compares
 * the lists it saves with the table files on disk. init() makes the temporary program folder, each
 * test starts the adapter before it creates its window, and cleanup() takes both down. The round
 * trips download, edit rows through the DataSource, upload and then compare. Waiting goes through
 * the QTRY macros, which keep the event loop running so that the serial traffic can proceed.
 */
#include "ListWindowFixture.h"
#include "MessageBoxCatcher.h"

#include "config/F_ziele.h"
#include "controls/DataSource.h"
#include "controls/Gauge95.h"
#include "link/ComDrv32.h"
#include "namelist/F_namen.h"
#include "settings/ProgramDir.h"
#include "shell/Application.h"
#include "storage/ListTable.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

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

    ListWindowFixture m_window;
};

void TestEndToEnd::init()
{
    // Line::Simulated makes setUp() return before it creates a PtyPeer, which leaves the name COM2
    // free for the adapter.
    QVERIFY(m_window.setUp(ListWindowFixture::Line::Simulated));
}

void TestEndToEnd::cleanup()
{
    // Destroys the window before it stops the adapter, and removes the folder last, since the port
    // link and the tables live in it.
    m_window.tearDown();
}

void TestEndToEnd::startAdapter(const QStringList &extra)
{
    QVERIFY(m_window.startAdapter(QStringLiteral(VELKARO_SIM), extra));
}

// The adapter's saved list: one "key,value" line per entry.
Entries TestEndToEnd::adapterFile(const QString &name)
{
    return m_window.adapter.savedList(name);
}

// The table file read on its own, not through the program's storage code.
Entries TestEndToEnd::tableFile(const QString &name) const
{
    return simadapter::tableEntries(m_window.dir->filePath(name));
}

void TestEndToEnd::click(const char *button)
{
    m_window.form->findChild<QPushButton *>(QLatin1String(button))->click();
}

void TestEndToEnd::nameListRoundTrip()
{
    startAdapter();
    const Entries sample = adapterFile("sim-namen.txt");
    // Two empty lists would compare equal further down, so a sample of some size is required
    // first.
    QVERIFY(sample.size() >= 20);
    m_window.form = std::make_unique<TFormNamen>();
    m_window.form->show();
    click("ButtonGetNamen");
    QTRY_COMPARE_WITH_TIMEOUT(m_window.form->table()->rowCount(), sample.size(), 10000);
    QCOMPARE(tableFile("namen.DBF"), sample);

    // The user corrects a name, with an umlaut, and stores the row.
    auto *source = m_window.form->findChild<DataSource *>(QStringLiteral("DataSourceNamen"));
    source->moveTo(1);
    source->edit();
    source->setFieldValue(0, QStringLiteral("Jürgen Groß"));
    source->post();
    // In the DOS code pages 437 and 850 ü is 0x81 and ß is 0xE1; the file must hold these single
    // bytes, not UTF-8 or Latin-1.
    QCOMPARE(tableFile("namen.DBF")[1].first, QByteArray("J\x81rgen Gro\xe1"));

    click("ButtonSetNamen");
    // The override cursor going back to null is taken as the end of the upload; the adapter's list
    // is compared only after that.
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::overrideCursor(), nullptr, 20000);
    QCOMPARE(adapterFile("sim-namen.txt"), tableFile("namen.DBF"));
}

void TestEndToEnd::configurationRoundTrip()
{
    startAdapter();
    m_window.form = std::make_unique<TFormZiele>();
    m_window.form->show();
    click("ButtonGetNamen");
    QTRY_COMPARE_WITH_TIMEOUT(m_window.form->table()->rowCount(), 36, 10000);
    QCOMPARE(m_window.form->statusText(), QStringLiteral(" 36 Einträge gelesen."));
    QCOMPARE(tableFile("Konfig.DBF"), adapterFile("sim-konfig.txt"));

    auto *source = m_window.form->findChild<DataSource *>(QStringLiteral("DataSourceNamen"));
    ListTable *table = m_window.form->table();
    const int value = table->fieldIndex(QStringLiteral("Telefon"));
    const QList<QPair<int, QString>> changes{
        {0, "0301111"}, {20, "1"}, {5, QStringLiteral("Büro")}};
    // Each row is posted before the next moveTo(), so no edit is pending when the file is read
    // below.
    for (const auto &[row, text] : changes) {
        source->moveTo(row);
        source->edit();
        source->setFieldValue(value, text);
        source->post();
    }
    // Read before the upload, so the adapter is measured against what the table held when the
    // transfer began.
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
    m_window.form = std::make_unique<TFormNamen>();
    m_window.form->show();
    for (int i = 0; i < 150; ++i)
        m_window.form->table()->appendValues({QStringLiteral("Name %1").arg(i), "0301234567"});
    // Has to exist before the click: a modal box would otherwise wait in its own event loop with
    // nobody to answer it.
    MessageBoxCatcher boxes;
    click("ButtonSetNamen");
    auto *port = m_window.form->findChild<TCommPortDriver *>(QStringLiteral("CommPortDriver"));
    QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::overrideCursor(), 2000);
    // Room for the whole queue means that no bytes of the broken upload are still waiting to be
    // sent.
    QVERIFY(port->OutputRoom() == TCommPortDriver::kQueueSize);
    QVERIFY(!m_window.form->findChild<TGauge95 *>(QStringLiteral("Gauge95Status"))->isVisible());
    QCOMPARE(boxes.texts(), QStringList{});
    // Still usable: closing and showing again finds the adapter's new line.
    m_window.form->hide();
    m_window.form->show();
    click("ButtonGetNamen");
    QTRY_VERIFY_WITH_TIMEOUT(m_window.form->table()->rowCount() > 0, 10000);
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
