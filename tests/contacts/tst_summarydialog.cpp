// The summary dialog, driven by keys and clicks in the test process.
#include "contacts/ImportPlan.h"
#include "contacts/widgets/ImportSummaryDialog.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestSummaryDialog : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void nothingToAdd();
};

namespace {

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
    QTest::newRow("Return takes the default") << QStringLiteral("Return") << true;
    QTest::newRow("Escape cancels") << QStringLiteral("Escape") << false;
}

void TestSummaryDialog::answers()
{
    QFETCH(QString, action);
    QFETCH(bool, accepted);
    const ImportPlan plan = planWith(2, 1);
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<ImportSummaryDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        const auto *text = dialog->findChild<QPlainTextEdit *>(QStringLiteral("SummaryText"));
        QVERIFY(text && text->toPlainText() == plan.summaryText());
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("ButtonUebernehmen"))->text(),
                 QStringLiteral("Übernehmen"));
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("ButtonAbbrechen"))->text(),
                 QStringLiteral("Abbrechen"));
        if (action == QLatin1String("Return"))
            QTest::keyClick(dialog, Qt::Key_Return);
        else if (action == QLatin1String("Escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>(action), Qt::LeftButton);
    });
    // A guard so a failure above cannot leave the modal loop running.
    QTimer::singleShot(5000, this, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    QCOMPARE(ImportSummaryDialog::confirm(plan, nullptr), accepted);
    QVERIFY(seen);
}

void TestSummaryDialog::nothingToAdd()
{
    ImportSummaryDialog dialog(planWith(0, 2));
    dialog.show();
    auto *apply = dialog.findChild<QPushButton *>(QStringLiteral("ButtonUebernehmen"));
    QVERIFY(!apply->isEnabled());
    QVERIFY(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(!dialog.isVisible()); // Return reached the default button, "Abbrechen"
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestSummaryDialog)
#include "tst_summarydialog.moc"
