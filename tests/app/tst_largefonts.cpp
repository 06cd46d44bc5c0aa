// Every window with a large desktop font (14 pt), and under QT_SCALE_FACTOR=2 when CTest sets
// it: no caption cut off, no two controls on top of each other, nothing beyond its window. The
// windows laid out in pixels keep their pixel fonts; the dialogs added to the program lay
// themselves out and must grow with the font.
#include "../listwindow/ListWindowFixture.h"
#include "ProgramWindows.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QTest>

class TestLargeFonts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowsStayWhole_data();
    void windowsStayWhole();
};

namespace {

QString stripped(QString caption)
{
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(u'&');
    caption.replace(u'\x01', u'&');
    return caption;
}

bool insideScrollArea(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    return false;
}

// Where the caption of a button or label lies, and the room it needs there; empty when the
// widget shows no caption.
QString clipped(const QWidget *w)
{
    QString text;
    QRect room = w->contentsRect();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
        text = stripped(button->text());
        // The frame of a push button and the mark of a radio item take their share.
        const int iconWidth = button->icon().isNull() ? 0 : button->iconSize().width();
        room.setWidth(room.width() - iconWidth);
        if (text.isEmpty())
            return {};
        const QSize need = w->minimumSizeHint().expandedTo(QSize(0, 0));
        if (need.width() > w->width() || w->fontMetrics().height() > w->height())
            return QStringLiteral("%1 \"%2\": %3x%4 shown, %5x%6 needed")
                .arg(w->objectName(), text)
                .arg(w->width())
                .arg(w->height())
                .arg(need.width())
                .arg(w->fontMetrics().height());
        return {};
    }
    const auto *label = qobject_cast<const QLabel *>(w);
    if (!label || label->text().isEmpty())
        return {};
    text = label->buddy() ? stripped(label->text()) : label->text();
    const int needHeight = label->wordWrap()
                               ? label->heightForWidth(room.width())
                               : w->fontMetrics().boundingRect(room, 0, text).height();
    const int needWidth = label->wordWrap() ? 0 : w->fontMetrics().horizontalAdvance(text);
    if (needWidth > room.width() || needHeight > room.height())
        return QStringLiteral("%1 \"%2\": %3x%4 shown, %5x%6 needed")
            .arg(w->objectName(), text)
            .arg(room.width())
            .arg(room.height())
            .arg(needWidth)
            .arg(needHeight);
    return {};
}

// The list windows lay their transfer buttons and navigator over the header band on purpose,
// and hide the Debug button beneath it.
bool overlapsByDesign(const QWidget *a, const QWidget *b)
{
    for (const QWidget *w : {a, b}) {
        const QString name = w->objectName();
        if (name == QLatin1String("PanelKopf") || name == QLatin1String("PanelKopft") ||
            name == QLatin1String("ButtonDebug"))
            return true;
    }
    return false;
}

} // namespace

void TestLargeFonts::initTestCase()
{
    QFont font = QApplication::font();
    font.setPointSize(14);
    QApplication::setFont(font);
}

void TestLargeFonts::windowsStayWhole_data()
{
    QTest::addColumn<QString>("window");
    for (const QString &name : programwindows::all())
        QTest::newRow(qPrintable(name)) << name;
}

void TestLargeFonts::windowsStayWhole()
{
    QFETCH(QString, window);
    // The list windows open their table and port when shown: in a folder and on a terminal of
    // their own.
    ListWindowFixture fixture;
    QVERIFY(fixture.setUp());
    const std::unique_ptr<QWidget> form = programwindows::make(window);
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    if (qobject_cast<ListForm *>(form.get()))
        QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier); // the search field too

    QStringList faults;
    QList<QWidget *> shown;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(form.get()) || w->isWindow() || insideScrollArea(w, form.get()))
            continue;
        shown << w;
        const QString cut = clipped(w);
        if (!cut.isEmpty())
            faults << cut;
        if (!w->parentWidget()->rect().contains(w->geometry()))
            faults << w->objectName() + QStringLiteral(" reaches beyond its parent");
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            const QWidget *a = shown.at(i);
            const QWidget *b = shown.at(j);
            if (a->parentWidget() != b->parentWidget() || overlapsByDesign(a, b))
                continue;
            if (a->geometry().intersects(b->geometry()))
                faults << a->objectName() + QStringLiteral(" overlaps ") + b->objectName();
        }
    }
    form->hide();
    fixture.tearDown();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

QTEST_MAIN(TestLargeFonts)
#include "tst_largefonts.moc"
