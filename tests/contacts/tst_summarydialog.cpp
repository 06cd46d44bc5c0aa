// The summary dialog, driven by keys and clicks in the test process.
#include "contacts/ImportPlan.h"
#include "contacts/widgets/ImportSummaryDialog.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

// QTest keeps test data by meta-type, so the entry has to be known there before it can be a column
// of rowsSayWhatHappens_data().
Q_DECLARE_METATYPE(ImportPlan::Entry)

class TestSummaryDialog : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void nothingToAdd();
    void rowsSayWhatHappens_data();
    void rowsSayWhatHappens();
    void summaryWraps();
};

namespace {

// The first entries are to be added and the rest carry a skip reason: planWith(2, 1) yields "Name
// 0" and "Name 1" to add and "Name 2" skipped. No change flag is set on any of them.
ImportPlan planWith(int added, int skipped)
{
    ImportPlan plan;
    plan.fileName = QStringLiteral("adressen.vcf");
    for (int i = 0; i < added + skipped; ++i) {
        ImportPlan::Entry e;
        e.source.name = e.name = QStringLiteral("Name %1").arg(i);
        e.number = QStringLiteral("030%1").arg(i);
        e.source.line = i + 1;
        if (i >= added)
            e.skipReason = QStringLiteral("steht schon in der Namensliste");
        plan.entries.append(e);
    }
    return plan;
}

} // namespace

void TestSummaryDialog::answers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("click Übernehmen") << QStringLiteral("ButtonUebernehmen") << true;
    QTest::newRow("click Abbrechen") << QStringLiteral("ButtonAbbrechen") << false;
    // Return is tried here with entries to add; nothingToAdd() covers the plan where the default
    // button is the other one.
    QTest::newRow("Return takes the default") << QStringLiteral("Return") << true;
    QTest::newRow("Escape cancels") << QStringLiteral("Escape") << false;
    QTest::newRow("Alt+B takes over") << QStringLiteral("Alt+B") << true;
    QTest::newRow("Alt+A cancels") << QStringLiteral("Alt+A") << false;
}

void TestSummaryDialog::answers()
{
    QFETCH(QString, action);
    QFETCH(bool, accepted);
    const ImportPlan plan = planWith(2, 1);
    bool seen = false;
    // The timer has to be started before confirm(), which does not return until the dialog is
    // closed. Its modal loop then runs this block, while plan, seen and action are still alive.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<ImportSummaryDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // A failed check in here only leaves the lambda, not the test. The flag lets the test tell
        // at its end whether the dialog was found at all.
        seen = true;
        const auto *text = dialog->findChild<QPlainTextEdit *>(QStringLiteral("SummaryText"));
        QVERIFY(text && text->toPlainText() == plan.summaryText());
        // The ampersands decide the accelerators: "Ü&bernehmen" answers to Alt+B and "&Abbrechen"
        // to Alt+A. The key is made from the last letter of the action, since Qt's key codes for A
        // to Z equal the capital letters' codes.
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("ButtonUebernehmen"))->text(),
                 QStringLiteral("Ü&bernehmen"));
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("ButtonAbbrechen"))->text(),
                 QStringLiteral("&Abbrechen"));
        // An accelerator acts only in the active window.
        if (action.startsWith(QLatin1String("Alt+")) && QTest::qWaitForWindowActive(dialog))
            QTest::keyClick(dialog, Qt::Key(action.back().unicode()), Qt::AltModifier);
        else if (action == QLatin1String("Return"))
            QTest::keyClick(dialog, Qt::Key_Return);
        else if (action == QLatin1String("Escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>(action), Qt::LeftButton);
    });
    // A guard so a failure above cannot leave the modal loop running.
    QTimer::singleShot(5000, this, [] {
        // Closing a dialog rejects it, so confirm() comes back and the test can end. Once the
        // dialog has been answered there may be no modal widget left, hence the check.
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    QCOMPARE(ImportSummaryDialog::confirm(plan, nullptr), accepted);
    QVERIFY(seen);
}

void TestSummaryDialog::nothingToAdd()
{
    // Both entries are skipped. The dialog is shown without a modal loop, so the keys can be sent
    // in line, without a timer.
    ImportSummaryDialog dialog(planWith(0, 2));
    dialog.show();
    auto *apply = dialog.findChild<QPushButton *>(QStringLiteral("ButtonUebernehmen"));
    QVERIFY(!apply->isEnabled());
    QVERIFY(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(!dialog.isVisible()); // Return reached the default button, "Abbrechen"
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestSummaryDialog::rowsSayWhatHappens_data()
{
    QTest::addColumn<ImportPlan::Entry>("entry");
    QTest::addColumn<QStringList>("shown"); // name, number, outcome
    // Source and result are equal and no flag is set, which is the plain "neu" case. The rows
    // below change just what their outcome depends on.
    const auto entry = [](const QString &name, const QString &number) {
        ImportPlan::Entry e;
        e.source.name = e.name = name;
        e.source.number = e.number = number;
        e.source.line = 3;
        return e;
    };
    QTest::newRow("added as it is") << entry("Anna", "0301") << QStringList{"Anna", "0301", "neu"};
    // The source name has 22 characters, the entry keeps the first 20.
    ImportPlan::Entry cut = entry("Maximiliane Musterma", "0302");
    cut.source.name = QStringLiteral("Maximiliane Mustermann");
    cut.nameCut = true;
    QTest::newRow("name cut") << cut << QStringList{"Maximiliane Musterma", "0302", "gekürzt"};
    ImportPlan::Entry transliterated = entry("Lukasz", "0303");
    transliterated.source.name = QStringLiteral("Łukasz");
    transliterated.transliterated = QStringLiteral("Ł");
    QTest::newRow("name written in Latin letters")
        << transliterated << QStringList{"Lukasz", "0303", "angepasst"};
    ImportPlan::Entry number = entry("Pforte", "7");
    number.source.number = QStringLiteral("**7");
    number.numberChanged = true;
    QTest::newRow("number changed") << number << QStringList{"Pforte", "7", "angepasst"};
    // With a cut and an adjustment together the outcome names both, the adjustment first.
    ImportPlan::Entry both = cut;
    both.separators = true;
    QTest::newRow("cut and adjusted")
        << both << QStringList{"Maximiliane Musterma", "0302", "angepasst, gekürzt"};
    // The resulting name and number are empty here, so the texts expected in the row can only come
    // from the source.
    ImportPlan::Entry skipped = entry(QString(), QString());
    skipped.source.name = QStringLiteral("Leer");
    skipped.source.number = QStringLiteral("-");
    skipped.skipReason = QStringLiteral("keine Rufnummer");
    QTest::newRow("skipped, shown as the file has it")
        << skipped << QStringList{"Leer", "-", "übersprungen: keine Rufnummer"};
}

void TestSummaryDialog::rowsSayWhatHappens()
{
    QFETCH(ImportPlan::Entry, entry);
    QFETCH(QStringList, shown);
    // An ordinary entry goes first, so the entry under test is row 1 and has a neighbour that must
    // stay "neu".
    ImportPlan plan = planWith(1, 0);
    plan.entries.append(entry);
    ImportSummaryDialog dialog(plan);
    const auto *rows = dialog.findChild<QTableWidget *>(QStringLiteral("TableZeilen"));
    QVERIFY(rows);
    QCOMPARE(rows->rowCount(), 2);
    QStringList row;
    // Going through all columns makes an additional or missing one fail the comparison too.
    for (int column = 0; column < rows->columnCount(); ++column)
        row << rows->item(1, column)->text();
    QCOMPARE(row, shown);
    QCOMPARE(rows->item(0, ImportSummaryDialog::kOutcomeColumn)->text(), QStringLiteral("neu"));
}

void TestSummaryDialog::summaryWraps()
{
    ImportPlan plan = planWith(1, 0);
    plan.fileName = QStringLiteral("Adressbuch mit einem sehr langen Namen, wie ihn ein "
                                   "Mailprogramm beim Export vergibt (Sicherung).vcf");
    ImportSummaryDialog dialog(plan);
    // At this width the long file name cannot fit on one line.
    dialog.resize(420, 400);
    dialog.show();
    // The lines are counted in the laid out text, so the window has to be on screen at its final
    // width first.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *text = dialog.findChild<QPlainTextEdit *>(QStringLiteral("SummaryText"));
    // A maximum of 0 means that no text reaches beyond the right edge.
    QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
    // The headline is one paragraph that takes several lines on screen.
    QVERIFY(text->document()->firstBlock().layout()->lineCount() > 1);
}

QTEST_MAIN(TestSummaryDialog)
#include "tst_summarydialog.moc"
