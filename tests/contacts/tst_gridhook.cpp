// Import and export on a grid: the context menu and dropping a file, driven in the test process.
#include "ContactsTestUtil.h"
#include "contacts/widgets/ContactGridHook.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

class TestGridHook : public QObject
{
    Q_OBJECT
private slots:
    void dropFile_data();
    void dropFile();
    void dragOfOtherFilesIsRefused();
    void contextMenu();
    void exportFile();
};

namespace {

// Answers the next modal dialog with the named button once it is up.
void answerDialog(QObject *context, const QString &button, bool *seen)
{
    auto *poll = new QTimer(context);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, context, [poll, button, seen] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll->deleteLater();
        *seen = true;
        if (auto *b = modal->findChild<QPushButton *>(button))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            modal->close();
    });
    poll->start();
}

bool sendDrop(QWidget *viewport, const QString &path, QEvent::Type type)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier, type);
    if (type == QEvent::DragEnter) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        return enter.isAccepted();
    }
    QApplication::sendEvent(viewport, &event);
    return event.isAccepted();
}

} // namespace

void TestGridHook::dropFile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("copies"); // in the history afterwards
    QTest::newRow("Übernehmen stores the rows") << QStringLiteral("ButtonUebernehmen") << 5 << 1;
    QTest::newRow("Abbrechen stores none") << QStringLiteral("ButtonAbbrechen") << 1 << 0;
}

void TestGridHook::dropFile()
{
    QFETCH(QString, button);
    QFETCH(int, rows);
    QFETCH(int, copies);
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    table.appendValues({QStringLiteral("Alt"), QStringLiteral("01")});
    const QByteArray before = contactstest::readBytes(table.filePath());
    QTableView grid;
    ContactGridHook hook(
        &grid, &table, [] { return QStringLiteral("DE"); }, [] { return 30; });
    grid.show();

    const QString file = contactstest::dataPath(QStringLiteral("book_v30_folded.vcf"));
    QVERIFY(sendDrop(grid.viewport(), file, QEvent::DragEnter));
    bool seen = false;
    answerDialog(this, button, &seen);
    QVERIFY(sendDrop(grid.viewport(), file, QEvent::Drop));
    QTRY_VERIFY(seen);
    QTRY_COMPARE(table.rowCount(), rows);
    QTest::qWait(50);
    QCOMPARE(table.rowCount(), rows);
    // What an import stores can be undone: the table as it was is in the history.
    const QDir history(dir.filePath(QStringLiteral("Sicherungen")));
    const QStringList saved = history.entryList(QDir::Files);
    QCOMPARE(saved.size(), copies);
    if (copies > 0)
        QCOMPARE(contactstest::readBytes(history.filePath(saved.first())), before);
}

void TestGridHook::dragOfOtherFilesIsRefused()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    QTableView grid;
    ContactGridHook hook(
        &grid, &table, [] { return QStringLiteral("DE"); }, [] { return 30; });
    grid.show();
    QVERIFY(
        !sendDrop(grid.viewport(), dir.filePath(QStringLiteral("bild.png")), QEvent::DragEnter));
}

void TestGridHook::contextMenu()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    QTableView grid;
    ContactGridHook hook(
        &grid, &table, [] { return QStringLiteral("DE"); }, [] { return 30; });
    grid.show();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            grid.viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(grid.viewport(), &event);
    QTRY_VERIFY(hook.contextMenu()->isVisible());
    QStringList texts;
    for (const QAction *a : hook.contextMenu()->actions())
        texts.append(a->text());
    QCOMPARE(texts,
             (QStringList{QStringLiteral("Importieren..."), QStringLiteral("Exportieren...")}));
    hook.contextMenu()->close();
}

void TestGridHook::exportFile()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    table.appendValues({QStringLiteral("Jürgen"), QStringLiteral("0301")});
    QTableView grid;
    ContactGridHook hook(
        &grid, &table, [] { return QStringLiteral("DE"); }, [] { return 30; });
    const QString path = dir.filePath(QStringLiteral("liste.csv"));
    hook.exportFile(path);
    QCOMPARE(contactstest::readBytes(path),
             QByteArray("\xEF\xBB\xBFName;Telefon\r\nJ\xC3\xBCrgen;0301\r\n"));
}

QTEST_MAIN(TestGridHook)
#include "tst_gridhook.moc"
