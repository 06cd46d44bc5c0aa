/*
 * Checks a segmented progress gauge at several levels: stored values, number of lit spots, regions
 * and pixels painted, and the value given to screen readers. Many tables describe a gauge as a
 * short script, which apply() replays as setter calls. The order in a script matters, because a
 * setter clamps or ignores its value against what is already stored. Lit spots follow from the
 * value's share of the range, rounded down; paintedSpots() follows only once the gauge has been
 * painted, so the two are tested apart.
 */
#include "controls/Gauge95.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QTest>

namespace {

// Records the region of every paint event the gauge gets.
class PaintLog : public QObject
{
public:
    QList<QRegion> regions;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type check makes the cast valid. Returning false passes the event on to the gauge;
        // swallowing it would keep the gauge from painting and paintedSpots() from changing.
        if (event->type() == QEvent::Paint)
            regions += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// "min=10 max=50 curr=20": the setters in the order given.
void apply(TGauge95 &gauge, const QString &script)
{
    // An empty script must make no calls, as in the first row of repaints_data. Without
    // SkipEmptyParts it would yield one empty step, and parts.at(1) would be out of range. A
    // negative value such as "min=-2048" survives, since only blanks and equals signs split.
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = step.split(u'=');
        const int value = parts.at(1).toInt();
        if (parts.at(0) == u"min")
            gauge.setMinValue(value);
        else if (parts.at(0) == u"max")
            gauge.setMaxValue(value);
        else if (parts.at(0) == u"curr")
            gauge.setCurrValue(value);
        else if (parts.at(0) == u"spots")
            gauge.setSpots(quint16(value));
        else if (parts.at(0) == u"hspace")
            gauge.setHSpace(quint16(value));
        else if (parts.at(0) == u"vspace")
            gauge.setVSpace(quint16(value));
        else if (parts.at(0) == u"steps")
            gauge.setSteps(value);
        else if (parts.at(0) == u"width")
            gauge.setWidth(value);
        else
            QFAIL(qPrintable(step));
    }
}

QRegion spotsRegion(const TGauge95 &gauge, int from, int to)
{
    // Spots count from 1 and both ends are included. The gaps between spots are not part of the
    // region, so a paint covering them as well compares as different.
    QRegion region;
    for (int k = from; k <= to; ++k)
        region += gauge.spotRect(k);
    return region;
}

} // namespace

class TestGauge95 : public QObject
{
    Q_OBJECT
private slots:
    void startValues();
    void setters_data();
    void setters();
    void litSpots_data();
    void litSpots();
    void fullForAnyMinimum();
    void widthRule_data();
    void widthRule();
    void repaints_data();
    void repaints();
    void hiddenGaugePaintsNothing();
    void pixelsOf319By23();
    void screenReaderValue_data();
    void screenReaderValue();
};

void TestGauge95::startValues()
{
    // Declared before the gauge so that it is destroyed after it. In the opposite order the parent
    // would delete a child that lives on the stack.
    QWidget parent;
    TGauge95 gauge(&parent);
    QCOMPARE(gauge.minValue(), 0);
    QCOMPARE(gauge.maxValue(), 100);
    QCOMPARE(gauge.currValue(), 0);
    QCOMPARE(gauge.spots(), quint16(20));
    QCOMPARE(gauge.steps(), 100);
    QCOMPARE(gauge.vSpace(), quint16(3));
    QCOMPARE(gauge.hSpace(), quint16(3));
    QCOMPARE(gauge.size(), QSize(265, 20));
    QCOMPARE(gauge.barColor(), QColor(0, 0, 128));
    QCOMPARE(gauge.frameWidth(), 1);
    QCOMPARE(gauge.litSpots(), 0);
    QCOMPARE(gauge.align(), TGauge95::Align::None);
    QCOMPARE(gauge.bevelOuter(), TGauge95::Bevel::Lowered);
    QCOMPARE(gauge.bevelInner(), TGauge95::Bevel::None);
}

void TestGauge95::setters_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("curr");

    QTest::newRow("curr above max stores max") << "curr=150" << 0 << 100 << 100;
    QTest::newRow("curr below min stores min") << "min=10 curr=5" << 10 << 100 << 10;
    QTest::newRow("lowering curr") << "curr=100 curr=50" << 0 << 100 << 50;
    // A minimum equal to the maximum would leave an empty range, so the call changes nothing:
    // minimum 0 and value 30 both stay.
    QTest::newRow("min equal to max ignored") << "curr=30 min=100" << 0 << 100 << 30;
    // Setting the minimum to 10 has already raised the value from 0 to 10; only the second call is
    // ignored.
    QTest::newRow("max equal to min ignored") << "min=10 max=10" << 10 << 100 << 10;
    QTest::newRow("min above curr raises curr") << "curr=20 min=50" << 50 << 100 << 50;
    QTest::newRow("max below curr lowers curr") << "curr=80 max=60" << 0 << 60 << 60;
    // Only equality is refused. The value follows the minimum up to 200 and so lies above the
    // maximum of 100.
    QTest::newRow("min above max is allowed") << "min=200" << 200 << 100 << 200;
    QTest::newRow("spots out of range ignored") << "spots=0" << 0 << 100 << 0;
}

void TestGauge95::setters()
{
    QFETCH(QString, script);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, curr);

    QWidget parent;
    TGauge95 gauge(&parent);
    apply(gauge, script);
    QCOMPARE(gauge.minValue(), min);
    QCOMPARE(gauge.maxValue(), max);
    QCOMPARE(gauge.currValue(), curr);
    // Holds for every row, and for "spots=0" it is the real check: the count stays at its start
    // value.
    QCOMPARE(gauge.spots(), quint16(20));
}

void TestGauge95::litSpots_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("lit");

    // One spot of 20 stands for 5 units. 4 gives 0.8 and lights none, 99 gives 19.8 and lights 19,
    // so the last spot appears only at the maximum.
    QTest::newRow("4 of 100") << "curr=4" << 0;
    QTest::newRow("5 of 100") << "curr=5" << 1;
    QTest::newRow("99 of 100") << "curr=99" << 19;
    QTest::newRow("100 of 100") << "curr=100" << 20;
    QTest::newRow("1000 to 2048, full") << "max=2048 min=1000 curr=2048" << 20;
    // The share counts from the minimum: 524 of 1048 units is half, hence 10 of 20 spots.
    QTest::newRow("1000 to 2048, half") << "max=2048 min=1000 curr=1524" << 10;
    // A third of 7 spots is 2.33, rounded down to 2.
    QTest::newRow("7 spots, a third") << "spots=7 max=3 curr=1" << 2;
    QTest::newRow("one spot") << "spots=1 curr=99" << 0;
    QTest::newRow("min above max") << "min=200 curr=150" << 0;
    // The minimum has to come first. With the minimum still at 0, max=0 would equal it and be
    // ignored.
    QTest::newRow("negative range") << "min=-2048 max=0 curr=-1024" << 10;
}

void TestGauge95::litSpots()
{
    QFETCH(QString, script);
    QFETCH(int, lit);

    QWidget parent;
    TGauge95 gauge(&parent);
    apply(gauge, script);
    QCOMPARE(gauge.litSpots(), lit);
}

void TestGauge95::fullForAnyMinimum()
{
    QWidget parent;
    TGauge95 gauge(&parent);
    gauge.setMaxValue(2048);
    // At the maximum all spots must be lit, whatever the range. Spot counts that do not divide the
    // range evenly would show a rounding error that ends just below the whole number and loses a
    // spot.
    for (quint16 spots : {quint16(20), quint16(7), quint16(13), quint16(65500)}) {
        gauge.setSpots(spots);
        // Stays below 2048, as a minimum equal to the maximum would be ignored. The last value
        // tried is 2042, which leaves a range of only 6.
        for (int min = -5000; min < 2048; min += 7) {
            gauge.setMinValue(min);
            gauge.setCurrValue(2048);
            // Compared by hand so that a failure names the minimum and the spot count; one data
            // row for each combination would mean thousands.
            if (gauge.litSpots() != spots)
                QFAIL(qPrintable(QStringLiteral("min %1, %2 spots: %3 lit")
                                     .arg(min)
                                     .arg(spots)
                                     .arg(gauge.litSpots())));
        }
    }
}

void TestGauge95::widthRule_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("width");

    // With 20 spots and a gap of 3 the expected widths are 20 times a whole number plus 5. For 267
    // that is 262 / 20 = 13.1, so 13 and a width of 265.
    QTest::newRow("267 gives 265") << "width=267" << 265;
    QTest::newRow("then 10 spots") << "width=267 spots=10" << 265;
    // Starts from the width already adjusted to 265. The wider gap raises the fixed part from 5 to
    // 7: 258 / 20 = 12.9 rounds to 13, giving 267.
    QTest::newRow("then hspace 5") << "width=267 hspace=5" << 267;
    // 10 / 20 is exactly one half and rounds up to 1, so the width is 25. For 14 it is 0.45, which
    // leaves only the fixed part of 5.
    QTest::newRow("half rounds up") << "width=15" << 25;
    QTest::newRow("below half rounds down") << "width=14" << 5;
    QTest::newRow("319") << "width=319" << 325;
    QTest::newRow("vspace leaves width") << "width=300 vspace=1" << 305;
}

void TestGauge95::widthRule()
{
    QFETCH(QString, script);
    QFETCH(int, width);

    QWidget parent;
    TGauge95 gauge(&parent);
    apply(gauge, script);
    QCOMPARE(gauge.width(), width);
    QCOMPARE(gauge.height(), 20);
}

void TestGauge95::repaints_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("change");
    // "whole", "none", or "spots a-b": the single paint the change causes.
    QTest::addColumn<QString>("paint");
    QTest::addColumn<int>("painted");

    QTest::newRow("growing lights new spots only") << ""
                                                   << "curr=50"
                                                   << "spots 1-10" << 10;
    QTest::newRow("growing further") << "curr=50"
                                     << "curr=100"
                                     << "spots 11-20" << 20;
    // 52 of 100 gives 10.4 spots, still 10, so there is nothing new to draw.
    QTest::newRow("growing within a spot") << "curr=50"
                                           << "curr=52"
                                           << "none" << 10;
    // 95 lights 19 spots; 500 is cut to the maximum of 100 and adds just the last one.
    QTest::newRow("growing past max") << "curr=95"
                                      << "curr=500"
                                      << "spots 20-20" << 20;
    QTest::newRow("lowering repaints whole") << "curr=100"
                                             << "curr=50"
                                             << "whole" << 10;
    QTest::newRow("same value") << "curr=50"
                                << "curr=50"
                                << "none" << 10;
    // The value now lies 30 above the minimum in a range of 80: 7.5 spots, rounded down to 7.
    QTest::newRow("min") << "curr=50"
                         << "min=20"
                         << "whole" << 7;
    QTest::newRow("max") << "curr=50"
                         << "max=200"
                         << "whole" << 5;
    QTest::newRow("steps") << "curr=50"
                           << "steps=7"
                           << "whole" << 10;
    QTest::newRow("steps unchanged") << "curr=50"
                                     << "steps=100"
                                     << "none" << 10;
    QTest::newRow("vspace") << "curr=50"
                            << "vspace=1"
                            << "whole" << 10;
    QTest::newRow("spots") << "curr=50"
                           << "spots=10"
                           << "whole" << 5;
}

void TestGauge95::repaints()
{
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(QString, paint);
    QFETCH(int, painted);

    QWidget parent;
    // Larger than the gauge at 265 by 20. A gauge cut off by its parent would get a smaller paint
    // region, and the comparison with its full rectangle would fail.
    parent.resize(400, 40);
    TGauge95 gauge(&parent);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    apply(gauge, before);
    // Lets the paints caused by showing the window and by the first script finish before the log
    // is attached, so that it holds only what the change causes.
    QCoreApplication::processEvents();

    PaintLog log;
    gauge.installEventFilter(&log);
    apply(gauge, change);
    // Everything happens inside the setter; nothing is left for the event loop.
    QCOMPARE(gauge.paintedSpots(), painted);
    // A paint merely queued by the setter would be delivered here and show up as an additional
    // region.
    QCoreApplication::processEvents();

    if (paint == u"none") {
        QVERIFY(log.regions.isEmpty());
    } else if (paint == u"whole") {
        QCOMPARE(log.regions.size(), 1);
        QCOMPARE(log.regions.at(0), QRegion(gauge.rect()));
    } else {
        // Cuts off the six characters of "spots ", so "spots 11-20" leaves 11 and 20 for
        // spotsRegion().
        const QStringList range = paint.mid(6).split(u'-');
        QCOMPARE(log.regions.size(), 1);
        QCOMPARE(log.regions.at(0), spotsRegion(gauge, range[0].toInt(), range[1].toInt()));
    }
}

void TestGauge95::hiddenGaugePaintsNothing()
{
    QWidget parent;
    TGauge95 gauge(&parent);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    gauge.hide();
    PaintLog log;
    gauge.installEventFilter(&log);
    // The value rises and falls again, covering both paint paths of the setter. The value is
    // stored each time, but the painted count stays at 0.
    gauge.setCurrValue(60);
    gauge.setCurrValue(30);
    QCOMPARE(gauge.currValue(), 30);
    QCOMPARE(gauge.paintedSpots(), 0);
    QVERIFY(log.regions.isEmpty());

    gauge.show();
    // Showing the gauge paints it through the event loop, hence the waiting comparison. Only the
    // last value counts: 30 of 100 lights 6 spots.
    QTRY_COMPARE(gauge.paintedSpots(), 6);
}

void TestGauge95::pixelsOf319By23()
{
    QWidget panel;
    panel.resize(319, 23);
    TGauge95 gauge(&panel);
    gauge.setAlign(TGauge95::Align::Client);
    gauge.setMaxValue(2048);
    gauge.setMinValue(1000);
    gauge.setCurrValue(2048);
    // Client alignment fills the parent exactly. The width rule, which turns 319 into 325 for a
    // free gauge, must not apply here.
    QCOMPARE(gauge.geometry(), QRect(0, 0, 319, 23));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    const QImage image = gauge.grab().toImage();
    // The coordinates below count image pixels from the top left corner, so they hold only if the
    // image has exactly this size.
    QCOMPARE(image.size(), QSize(319, 23));
    const QRgb bar = QColor(0, 0, 128).rgb();
    const QRgb back = gauge.color().rgb();
    // Frame 1 plus spacing 3 puts the first spot at x 4 and y 4. Spots are 12 wide and repeat
    // every 15 pixels, so the first covers 4 to 15, the gap 16 to 18, and the second starts at 19.
    QCOMPARE(image.pixel(4, 4), bar);
    QCOMPARE(image.pixel(15, 18), bar);
    QCOMPARE(image.pixel(16, 10), back);
    QCOMPARE(image.pixel(18, 10), back);
    QCOMPARE(image.pixel(19, 10), bar);
    // Spot 20 starts at 4 + 19 * 15 = 289 and ends at 300. The pixels left over up to the bevel at
    // 318 stay in the background colour.
    QCOMPARE(image.pixel(289, 4), bar);
    QCOMPARE(image.pixel(300, 18), bar);
    QCOMPARE(image.pixel(301, 10), back);
    QCOMPARE(image.pixel(317, 10), back);
    QCOMPARE(image.pixel(10, 3), back);
    QCOMPARE(image.pixel(10, 19), back);
    QCOMPARE(image.pixel(3, 10), back);
    // The lowered bevel: shadow above and left, light below and right.
    QCOMPARE(image.pixel(10, 0), gauge.palette().color(QPalette::Dark).rgb());
    QCOMPARE(image.pixel(0, 10), gauge.palette().color(QPalette::Dark).rgb());
    QCOMPARE(image.pixel(10, 22), gauge.palette().color(QPalette::Light).rgb());
    QCOMPARE(image.pixel(318, 10), gauge.palette().color(QPalette::Light).rgb());

    int lit = 0;
    for (int x = 0; x < 319; ++x)
        lit += image.pixel(x, 10) == bar;
    // Counts along one row through the middle, so a spot of wrong width or a filled gap shows up
    // even where no single pixel is checked.
    QCOMPARE(lit, 20 * 12);

    // 500 of 1048 units makes 9.54 spots, so 9 are lit. Lowering the value must also clear the
    // spots drawn before.
    gauge.setCurrValue(1500);
    const QImage half = gauge.grab().toImage();
    QCOMPARE(half.pixel(4 + 8 * 15, 10), bar);  // spot 9
    QCOMPARE(half.pixel(4 + 9 * 15, 10), back); // spot 10 of 20 needs 1524
}

// The macro needs only the class definition above, so the functions of the last test may follow
// it.
QTEST_MAIN(TestGauge95)
void TestGauge95::screenReaderValue_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("curr");
    QTest::addColumn<int>("percent");
    QTest::newRow("empty") << 0 << 100 << 0 << 0;
    QTest::newRow("full") << 0 << 100 << 100 << 100;
    QTest::newRow("rounded down") << 0 << 3 << 2 << 66;
    QTest::newRow("upload draining from 1000 free bytes") << 1000 << 2048 << 1524 << 50;
    // The range of 4294967294 does not fit into an int, so the difference has to be formed in a
    // wider type. 0 lies exactly in the middle.
    QTest::newRow("range over 2^31 does not overflow") << -2147483647 << 2147483647 << 0 << 50;
    // The value equals the minimum and the range is negative; the result must be 0, not some
    // quotient of the two.
    QTest::newRow("minimum set above the maximum") << 3000 << 2048 << 3000 << 0;
}

void TestGauge95::screenReaderValue()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, curr);
    QFETCH(int, percent);
    QWidget parent;
    TGauge95 gauge(&parent);
    gauge.setMaxValue(max);
    gauge.setMinValue(min);
    gauge.setCurrValue(curr);
    QCOMPARE(gauge.percent(), percent);

    // The interface belongs to Qt's accessibility cache and must not be deleted here.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&gauge);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::ProgressBar);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Fortschritt"));
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("%1 %").arg(percent));
    QAccessibleValueInterface *value = accessible->valueInterface();
    QVERIFY(value);
    // Screen readers get the percentage in fixed bounds of 0 to 100, not the raw values: 1524
    // between 1000 and 2048 is reported as 50.
    QCOMPARE(value->currentValue().toInt(), percent);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 100);
}

#include "tst_gauge95.moc"
