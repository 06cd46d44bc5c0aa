// F1 in every window and dialog, pressed in the test process offscreen; the file URL that the
// desktop would be asked to open is caught by a handler for the "file" scheme.
#include "../listwindow/ListWindowFixture.h"

#include "backups/widgets/BackupListDialog.h"
#include "compare/widgets/ComparisonDialog.h"
#include "contacts/ImportPlan.h"
#include "contacts/widgets/ImportSummaryDialog.h"
#include "settings/ProgramDir.h"
#include "shell/F_haupt.h"
#include "shell/F_info.h"
#include "shell/F_option.h"
#include "shell/Handbook.h"
#include "shell/HelpKey.h"
#include "uploadcheck/widgets/UploadCheckDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

// Shows each kind of window, presses F1 in the widget that has the focus and looks at the URLs
// collected in m_opened. The list fixture is set up anew for every row.
class TestHelpKey : public QObject
{
    Q_OBJECT

public slots:
    // Has to be a slot, because QDesktopServices calls its handler by name. It only records the
    // URL, so no browser starts and the tests can count the openings.
    void openFile(const QUrl &url) { m_opened.append(url); }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void f1OpensTheWindowsChapter_data();
    void f1OpensTheWindowsChapter();
    void otherKeysOpenNothing_data();
    void otherKeysOpenNothing();
    void heldKeyOpensOnce();
    void everyChapterIsInTheHandbook_data();
    void everyChapterIsInTheHandbook();
    void copyBesideTheProgramComesFirst_data();
    void copyBesideTheProgramComesFirst();

private:
    // Shows the window or dialog the row names and returns the widget that has the focus in it.
    QWidget *show(const QString &window);
    // Takes ownership of the dialog through m_window and returns the widget that has the focus in
    // it, or null if the window does not become active.
    QWidget *showOver(QWidget *dialog);

    ListWindowFixture m_list;
    // Holds only what showOver() was given; list windows come from m_list and are not kept here.
    std::unique_ptr<QWidget> m_window;
    QList<QUrl> m_opened;
};

namespace {

// A path supplied by the build as a macro: the folder with the handbook's own pages.
const QString kSources = QStringLiteral(VELKARO_HANDBOOK_SOURCE);

// The ids of one page, the targets of "page.html#id".
QStringList anchorsOf(const QString &path)
{
    QFile file(path);
    // An unreadable page yields an empty list, so a caller's contains() fails as it would for a
    // missing anchor.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(file.readAll());
    QStringList ids;
    // Captures what stands between the quotes: id="fenster" yields "fenster". Only double-quoted
    // attributes are found.
    static const QRegularExpression id(QStringLiteral("\\bid=\"([^\"]+)\""));
    for (auto it = id.globalMatch(html); it.hasNext();)
        ids.append(it.next().captured(1));
    return ids;
}

} // namespace

void TestHelpKey::initTestCase()
{
    HelpKey::install(qApp);
    // A second call must not add a second filter, which would open every chapter twice.
    HelpKey::install(qApp);
    // From here on every file URL handed to QDesktopServices::openUrl() in this process goes to
    // openFile().
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openFile");
}

void TestHelpKey::cleanupTestCase()
{
    // The handler refers to this object by pointer, so it is removed while the object still
    // exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestHelpKey::init()
{
    // The fixture is set up for every row, including those that only show a window without a list.
    m_opened.clear();
    QVERIFY(m_list.setUp());
}

void TestHelpKey::cleanup()
{
    // Must come before tearDown(): the dialog may be a child of a list form, and deleting that
    // form first would delete the dialog too, leaving m_window to delete it again.
    m_window.reset();
    m_list.tearDown();
}

QWidget *TestHelpKey::showOver(QWidget *dialog)
{
    // Ownership is taken before anything can fail, so the dialog is freed even when null is
    // returned below.
    m_window.reset(dialog);
    dialog->show();
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog))
        return nullptr;
    // A dialog in which no widget has the focus receives the key itself.
    return dialog->focusWidget() ? dialog->focusWidget() : dialog;
}

QWidget *TestHelpKey::show(const QString &window)
{
    // These four windows need no list and have no parent, so nothing but the window itself can
    // decide the chapter.
    if (window == QLatin1String("main menu"))
        return showOver(new TFormHaupt);
    if (window == QLatin1String("options"))
        return showOver(new TFormOptionen);
    if (window == QLatin1String("about"))
        return showOver(new TFormAbout);
    if (window == QLatin1String("window without a chapter"))
        return showOver(new QDialog);

    // Everything else is a list window or a dialog opened from one.
    const bool names = window.startsWith(QLatin1String("name list")) ||
                       window.endsWith(QLatin1String("over the name list"));
    // The row's name picks the table: "upload check over the name list" opens namen, "comparison
    // over the configuration" opens konfig. The dialogs below get this form as parent, which is
    // where a dialog without a chapter finds one.
    ListForm *form = m_list.open(names ? QStringLiteral("namen") : QStringLiteral("konfig"));
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form))
        return nullptr;
    auto *grid = form->findChild<QWidget *>(QStringLiteral("DBGridNamen"));
    // Keeps the focus where the form itself put it on opening; the next two cases move it on
    // purpose.
    if (window == QLatin1String("name list") || window == QLatin1String("configuration"))
        return QApplication::focusWidget();
    if (window == QLatin1String("name list, in the grid")) {
        grid->setFocus();
        return grid;
    }
    if (window == QLatin1String("name list, in the search field")) {
        grid->setFocus();
        // Ctrl+F is sent to the grid to bring up the search field. Null is returned unless
        // FindText really got the focus, so F1 cannot be tested in the wrong widget by mistake.
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        auto *text = form->findChild<QWidget *>(QStringLiteral("FindText"));
        return text && text->hasFocus() ? text : nullptr;
    }
    // Only the start of the name is compared, as its end has already chosen the form.
    if (window.startsWith(QLatin1String("upload check")))
        return showOver(
            new UploadCheckDialog({{UploadCheck::Problem::TooLong, 0, "Zeile 1"}}, 1, form));
    if (window.startsWith(QLatin1String("comparison")))
        return showOver(new ComparisonDialog({}, ComparisonReport::Purpose::Compare, form));
    if (window.startsWith(QLatin1String("import summary"))) {
        // A plan with nothing but a file name is enough, since only the dialog's chapter matters.
        ImportPlan plan;
        plan.fileName = QStringLiteral("adressen.vcf");
        return showOver(new ImportSummaryDialog(plan, form));
    }
    if (window.startsWith(QLatin1String("backups"))) {
        const QString table = QDir(m_list.dir->path()).filePath(QStringLiteral("namen.DBF"));
        return showOver(new BackupListDialog(table, form));
    }
    if (window.startsWith(QLatin1String("file dialog"))) {
        auto *files = new QFileDialog(form);
        // Qt's own dialog: the desktop's would be another program, out of the key's reach.
        files->setOption(QFileDialog::DontUseNativeDialog);
        return showOver(files);
    }
    if (window.startsWith(QLatin1String("message box")))
        return showOver(new QMessageBox(QMessageBox::Question, QStringLiteral("Bestätigung"),
                                        QStringLiteral("Datensatz löschen?"),
                                        QMessageBox::Yes | QMessageBox::No, form));
    // A name that matches no case gives null, so a misspelt row fails at QVERIFY(focus) and does
    // not pass unnoticed.
    return nullptr;
}

// An empty anchor means that the URL must have no fragment and the chapter is the whole page.
void TestHelpKey::f1OpensTheWindowsChapter_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("anchor");

    QTest::newRow("main menu") << "main menu"
                               << "hauptmenue.html" << QString();
    QTest::newRow("options") << "options"
                             << "optionen.html" << QString();
    QTest::newRow("about") << "about"
                           << "info.html" << QString();
    QTest::newRow("name list") << "name list"
                               << "namenliste.html" << QString();
    QTest::newRow("name list, in the grid") << "name list, in the grid"
                                            << "namenliste.html" << QString();
    // The focus is in a text field here, which must not keep F1 for itself.
    QTest::newRow("name list, in the search field") << "name list, in the search field"
                                                    << "namenliste.html" << QString();
    QTest::newRow("configuration") << "configuration"
                                   << "konfiguration.html" << QString();
    QTest::newRow("upload check over the name list") << "upload check over the name list"
                                                     << "uebertragen.html"
                                                     << "pruefung";
    QTest::newRow("comparison over the configuration") << "comparison over the configuration"
                                                       << "vergleichen.html"
                                                       << "fenster";
    QTest::newRow("import summary over the name list") << "import summary over the name list"
                                                       << "adressbuecher.html"
                                                       << "zusammenfassung";
    QTest::newRow("backups over the configuration") << "backups over the configuration"
                                                    << "sicherungen.html"
                                                    << "fenster";
    QTest::newRow("file dialog over the name list") << "file dialog over the name list"
                                                    << "adressbuecher.html" << QString();
    // A dialog of no chapter of its own takes that of the window it was opened from.
    QTest::newRow("message box over the name list") << "message box over the name list"
                                                    << "namenliste.html" << QString();
    QTest::newRow("message box over the configuration") << "message box over the configuration"
                                                        << "konfiguration.html" << QString();
    // With neither a chapter nor a parent to take one from, F1 opens the contents page.
    QTest::newRow("window without a chapter") << "window without a chapter"
                                              << "index.html" << QString();
}

void TestHelpKey::f1OpensTheWindowsChapter()
{
    QFETCH(QString, window);
    QFETCH(QString, page);
    QFETCH(QString, anchor);
    QWidget *focus = show(window);
    QVERIFY(focus);
    QTest::keyClick(focus, Qt::Key_F1);
    // Exactly one opening: Qt passes an unaccepted key on to the parent widgets, and a filter on
    // the application sees it again at each of them.
    QCOMPARE(m_opened.size(), 1);
    const QUrl url = m_opened.first();
    QVERIFY(url.isLocalFile());
    QCOMPARE(QFileInfo(url.toLocalFile()).fileName(), page);
    QCOMPARE(url.fragment(), anchor);
    // The right name is not enough; the page must exist in the folder that was chosen, and an
    // anchor must occur in it as an id.
    QVERIFY2(QFileInfo(url.toLocalFile()).isFile(), qPrintable(url.toLocalFile()));
    if (!anchor.isEmpty())
        QVERIFY2(anchorsOf(url.toLocalFile()).contains(anchor), qPrintable(url.toString()));
}

void TestHelpKey::otherKeysOpenNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    // Shift+F1 is Qt's "What's this?", which is not the handbook.
    QTest::newRow("Shift+F1") << int(Qt::Key_F1) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+F1") << int(Qt::Key_F1) << int(Qt::ControlModifier);
    QTest::newRow("F2") << int(Qt::Key_F2) << int(Qt::NoModifier);
}

// The grid in the name list is used because plain F1 is known to work there from
// f1OpensTheWindowsChapter(), so an empty list is due to the key alone.
void TestHelpKey::otherKeysOpenNothing()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QWidget *focus = show(QStringLiteral("name list, in the grid"));
    QVERIFY(focus);
    QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(m_opened.isEmpty());
}

void TestHelpKey::heldKeyOpensOnce()
{
    QWidget *focus = show(QStringLiteral("main menu"));
    QVERIFY(focus);
    // One real press followed by three auto-repeats, as from a key held down. The events are built
    // by hand because QTest::keyClick() cannot set the repeat flag.
    for (const bool repeated : {false, true, true, true}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier, QString(), repeated);
        QApplication::sendEvent(focus, &press);
    }
    QCOMPARE(m_opened.size(), 1);
}

void TestHelpKey::everyChapterIsInTheHandbook_data()
{
    QTest::addColumn<QString>("chapter");
    QTest::newRow("contents") << "index.html";
    // The rows come from HelpKey's own table, so a chapter added there is checked without a change
    // here. The contents page is added by hand above as the page for windows without a chapter.
    for (const auto &[className, chapter] : HelpKey::chapters())
        QTest::newRow(qPrintable(className)) << chapter;
}

void TestHelpKey::everyChapterIsInTheHandbook()
{
    QFETCH(QString, chapter);
    // Splits at the '#': "namenliste.html#suchen" gives the page "namenliste.html" and the anchor
    // "suchen". Without a '#' the anchor is empty and only the page is checked.
    const QString page = chapter.section(QLatin1Char('#'), 0, 0);
    const QString anchor = chapter.section(QLatin1Char('#'), 1);
    // Looks in the sources directly and not through Handbook::folder(), so a copy beside the
    // program cannot hide a missing page.
    const QString path = QDir(kSources).filePath(page);
    QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
    if (!anchor.isEmpty())
        QVERIFY2(anchorsOf(path).contains(anchor), qPrintable(chapter));
}

void TestHelpKey::copyBesideTheProgramComesFirst_data()
{
    QTest::addColumn<bool>("besideProgram");
    QTest::newRow("copy beside the program") << true;
    QTest::newRow("no copy: the sources") << false;
}

void TestHelpKey::copyBesideTheProgramComesFirst()
{
    QFETCH(bool, besideProgram);
    // The fixture's directory plays the part of the program's directory, so this is where a copy
    // of the handbook is looked for first.
    const QString beside = QDir(m_list.dir->path()).filePath(QStringLiteral("docs/handbuch"));
    if (besideProgram) {
        QVERIFY(QDir().mkpath(beside));
        // An empty index.html is enough for the folder to count as a copy. Opening it for writing
        // creates it, and it is closed at the end of this block.
        QFile page(QDir(beside).filePath(QStringLiteral("index.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
    }
    const QString expected = besideProgram ? beside : kSources;
    QCOMPARE(Handbook::folder(), expected);
    const QUrl url = Handbook::url(QStringLiteral("namenliste.html#suchen"));
    // In the row with a copy this page does not exist, as only index.html was created: the folder
    // is chosen as a whole and not page by page.
    QCOMPARE(url.toLocalFile(), QDir(expected).filePath(QStringLiteral("namenliste.html")));
    // The part after '#' must arrive as the URL's fragment. Left in the path, it would name a file
    // that does not exist.
    QCOMPARE(url.fragment(), QStringLiteral("suchen"));
}

QTEST_MAIN(TestHelpKey)
#include "tst_helpkey.moc"
