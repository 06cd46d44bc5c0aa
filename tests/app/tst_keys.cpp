// The keys of every window: each captioned button, group and labelled field has its own
// accelerator letter within its window, and the dialogs added to the program answer their
// letters and Escape.
#include "ProgramWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QSignalSpy>
#include <QTest>

class TestKeys : public QObject
{
    Q_OBJECT
private slots:
    void accelerators_data();
    void accelerators();
    void dialogKeys_data();
    void dialogKeys();
};

namespace {

// The letter after the single "&" of a caption, in upper case; none for "&&" or no "&".
QChar mnemonic(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) != u'&')
            return caption.at(i + 1).toUpper();
        ++i;
    }
    return {};
}

} // namespace

void TestKeys::accelerators_data()
{
    QTest::addColumn<QString>("window");
    for (const QString &name : programwindows::all())
        QTest::newRow(qPrintable(name)) << name;
}

void TestKeys::accelerators()
{
    QFETCH(QString, window);
    const std::unique_ptr<QWidget> form = programwindows::make(window);
    QVERIFY(form);
    // Hidden parts count too: the search field of a list window has its letter while open.
    QMap<QChar, QStringList> owners;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        QString caption;
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            caption = button->text();
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            caption = group->title();
        else if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy())
            caption = label->text();
        if (caption.isEmpty())
            continue; // a glyph button, named by its hint
        const QChar letter = mnemonic(caption);
        QVERIFY2(!letter.isNull(), qPrintable(w->objectName() + ": \"" + caption + "\""));
        owners[letter] << w->objectName();
    }
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        QVERIFY2(it.value().size() == 1,
                 qPrintable(QStringLiteral("Alt+%1: %2").arg(it.key()).arg(it.value().join(", "))));
}

void TestKeys::dialogKeys_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("accepted");
    const int alt = Qt::AltModifier;
    const int none = Qt::NoModifier;
    QTest::newRow("upload check, Alt+T uploads anyway")
        << "upload check" << int(Qt::Key_T) << alt << true;
    QTest::newRow("upload check, Alt+A cancels")
        << "upload check" << int(Qt::Key_A) << alt << false;
    QTest::newRow("upload check, Escape cancels")
        << "upload check" << int(Qt::Key_Escape) << none << false;
    QTest::newRow("upload check, Return cancels")
        << "upload check" << int(Qt::Key_Return) << none << false;
    QTest::newRow("import summary, Alt+B takes over")
        << "import summary" << int(Qt::Key_B) << alt << true;
    QTest::newRow("import summary, Alt+A cancels")
        << "import summary" << int(Qt::Key_A) << alt << false;
    QTest::newRow("import summary, Escape cancels")
        << "import summary" << int(Qt::Key_Escape) << none << false;
    QTest::newRow("comparison, Alt+S closes") << "comparison" << int(Qt::Key_S) << alt << false;
    QTest::newRow("comparison, Escape closes")
        << "comparison" << int(Qt::Key_Escape) << none << false;
    QTest::newRow("backups, Alt+S closes") << "backups" << int(Qt::Key_S) << alt << false;
    QTest::newRow("backups, Escape closes") << "backups" << int(Qt::Key_Escape) << none << false;
}

void TestKeys::dialogKeys()
{
    QFETCH(QString, dialog);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, accepted);
    const std::unique_ptr<QWidget> window = programwindows::make(dialog);
    auto *box = qobject_cast<QDialog *>(window.get());
    QVERIFY(box);
    QSignalSpy finished(box, &QDialog::finished);
    box->show();
    QVERIFY(QTest::qWaitForWindowActive(box));
    // Into whatever has the focus, as a key typed by the user goes.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(box->result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
}

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
