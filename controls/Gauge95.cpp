/*
 * Draws a progress bar of separate spots inside a bevelled panel and, unless aligned, snaps its
 * width to a whole number of spots. Changes of value or look are painted at once; a rising
 * CurrValue paints just the spots it adds, a falling one the whole gauge. m_paintedSpots remembers
 * how many spots were last drawn, and m_incrementRegion tells paintEvent() which kind of paint is
 * under way. With Align::Client the gauge takes the parent's contents rectangle and follows it
 * through an event filter.
 */
#include "Gauge95.h"

#include "Gauge95Accessible.h"

#include <QAccessible>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

TGauge95::TGauge95(QWidget *parent) : QWidget(parent), m_color(palette().color(QPalette::Button))
{
    // Every pixel is painted here; an incremental repaint must not clear what it does not paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Height first, because applyWidth() keeps the current height. setAlign() comes last so that
    // following a parent can override both.
    resize(width(), kInitialHeight);
    applyWidth(snappedWidth(kInitialWidth));
    setAlign(m_align);
    // Once for the program, before anyone asks for a gauge's accessible interface.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&Gauge95Accessible::create);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

int TGauge95::percent() const
{
    // Widened to 64 bits, since the difference of two qint32 values and the product with 100 can
    // overflow 32. A range from 0 to 3 with CurrValue 2 gives 200 / 3 = 66. MinValue above
    // MaxValue gives 0.
    const qint64 range = qint64(m_maxValue) - m_minValue;
    if (range <= 0)
        return 0;
    const qint64 share = (qint64(m_currValue) - m_minValue) * 100 / range;
    return int(std::clamp<qint64>(share, 0, 100));
}

void TGauge95::announceValue()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(this, percent());
    QAccessible::updateAccessibility(&event);
}

void TGauge95::setBarColor(const QColor &color)
{
    if (color == m_barColor)
        return;
    m_barColor = color;
    repaintWhole();
}

void TGauge95::setSteps(qint32 steps)
{
    if (steps < 1 || steps == m_steps)
        return;
    m_steps = steps;
    repaintWhole();
}

void TGauge95::setVSpace(quint16 space)
{
    if (space == m_vSpace)
        return;
    m_vSpace = space;
    repaintWhole();
}

void TGauge95::setSpots(quint16 spots)
{
    if (spots < kMinSpots || spots > kMaxSpots || spots == m_spots)
        return;
    m_spots = spots;
    applyWidth(snappedWidth(m_lastWidth));
    repaintWhole();
}

void TGauge95::setHSpace(quint16 space)
{
    if (space == m_hSpace)
        return;
    m_hSpace = space;
    applyWidth(snappedWidth(m_lastWidth));
    repaintWhole();
}

void TGauge95::setMinValue(qint32 value)
{
    // Never equal to MaxValue: their difference divides the drawing.
    if (value == m_minValue || value == m_maxValue)
        return;
    m_minValue = value;
    if (m_currValue < value)
        m_currValue = value;
    repaintWhole();
    announceValue();
}

void TGauge95::setMaxValue(qint32 value)
{
    if (value == m_maxValue || value == m_minValue)
        return;
    m_maxValue = value;
    if (m_currValue > value)
        m_currValue = value;
    repaintWhole();
    announceValue();
}

void TGauge95::setCurrValue(qint32 value)
{
    // Rising adds spots on top of what is there. Falling has to erase some, which takes a full
    // repaint.
    if (value > m_currValue) {
        m_currValue = std::min(value, m_maxValue);
        paintIncrement();
    } else if (value < m_currValue) {
        m_currValue = std::max(value, m_minValue);
        repaintWhole();
    } else {
        return;
    }
    announceValue();
}

void TGauge95::setWidth(int width)
{
    applyWidth(snappedWidth(width));
}

void TGauge95::setAlign(Align align)
{
    m_align = align;
    followParent();
}

void TGauge95::setBevelOuter(Bevel bevel)
{
    m_bevelOuter = bevel;
    repaintWhole();
}

void TGauge95::setBevelInner(Bevel bevel)
{
    m_bevelInner = bevel;
    repaintWhole();
}

void TGauge95::setBevelWidth(int width)
{
    m_bevelWidth = std::max(width, 1);
    repaintWhole();
}

void TGauge95::setBorderWidth(int width)
{
    m_borderWidth = std::max(width, 0);
    repaintWhole();
}

void TGauge95::setColor(const QColor &color)
{
    m_color = color;
    repaintWhole();
}

int TGauge95::frameWidth() const
{
    return m_borderWidth + (m_bevelOuter != Bevel::None ? m_bevelWidth : 0) +
           (m_bevelInner != Bevel::None ? m_bevelWidth : 0);
}

// The range divided by the number of spots gives the value of one spot: for 0 to 100 with 10 spots
// that is 10, so CurrValue 37 gives 3.7 and lights 3.
int TGauge95::litSpots() const
{
    // Extended precision and the small addend make CurrValue == MaxValue light every spot even
    // where the division lands a hair below the whole number.
    const long double perSpot = (static_cast<long double>(m_maxValue) - m_minValue) / m_spots;
    const long double n =
        (static_cast<long double>(m_currValue) - m_minValue) / perSpot + 0.00000001L;
    // Truncation toward zero; the clamp keeps the conversion defined for any value pair.
    return static_cast<int>(std::clamp<long double>(std::trunc(n), 0, m_spots));
}

QRect TGauge95::spotRect(int spot) const
{
    const int f = frameWidth();
    // Spots count from 1, and each pitch begins with the gap. For width 103, frame 1, gap 1 and 10
    // spots the pitch is 10: spot 1 covers x 2 to 10, spot 2 covers 12 to 20, and spot 10 ends at
    // 100, one gap before the frame.
    const int pitch = (width() - 2 * f - m_hSpace) / m_spots;
    const int left = f + m_hSpace + (spot - 1) * pitch;
    const int right = f + spot * pitch; // exclusive
    const int top = f + m_vSpace;
    const int bottom = height() - f - m_vSpace; // exclusive
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void TGauge95::repaintWhole()
{
    // repaint() runs paintEvent() before it returns, unlike update(), so a visible gauge moves
    // even while a long job keeps the event loop from running.
    repaint();
}

void TGauge95::paintIncrement()
{
    const int n = litSpots();
    // A hidden gauge keeps its old m_paintedSpots; showing it brings a full paint that catches up.
    if (m_paintedSpots >= n || !isVisible() || !parentWidget())
        return;
    QRegion region;
    for (int k = m_paintedSpots + 1; k <= n; ++k)
        region += spotRect(k);
    // Must be set before repaint(), which runs paintEvent() inside the call, and cleared after it,
    // or a later paint of the same area would draw these spots without the panel under them.
    m_incrementRegion = region;
    m_incrementFrom = m_paintedSpots + 1;
    m_incrementTo = n;
    repaint(region);
    m_incrementRegion = QRegion();
    m_paintedSpots = n;
}

void TGauge95::paintEvent(QPaintEvent *event)
{
    if (!parentWidget())
        return;
    QPainter painter(this);
    // If more than the new spots has to be painted, the short way would leave the rest undrawn, so
    // the whole gauge is painted instead.
    if (!m_incrementRegion.isEmpty() && (event->region() - m_incrementRegion).isEmpty()) {
        paintSpots(painter, m_incrementFrom, m_incrementTo);
        return;
    }
    paintPanel(painter);
    const int n = litSpots();
    paintSpots(painter, 1, n);
    m_paintedSpots = n;
}

void TGauge95::paintPanel(QPainter &painter)
{
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    QRect r = rect();
    auto bevel = [&](Bevel kind) {
        if (kind == Bevel::None)
            return;
        const QColor topLeft = kind == Bevel::Lowered ? shadow : light;
        const QColor bottomRight = kind == Bevel::Lowered ? light : shadow;
        for (int i = 0; i < m_bevelWidth && r.isValid(); ++i) {
            painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
            painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
            painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
            painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
            // The bottom and right lines have just covered these two corner pixels; they go back
            // to the top-left colour.
            painter.fillRect(QRect(r.left(), r.bottom(), 1, 1), topLeft);
            painter.fillRect(QRect(r.right(), r.top(), 1, 1), topLeft);
            r.adjust(1, 1, -1, -1);
        }
    };
    bevel(m_bevelOuter);
    // The border and the inside both show the control's colour.
    painter.fillRect(r, m_color);
    r.adjust(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    bevel(m_bevelInner);
}

void TGauge95::paintSpots(QPainter &painter, int from, int to)
{
    for (int k = from; k <= to; ++k)
        painter.fillRect(spotRect(k), m_barColor);
}

int TGauge95::snappedWidth(int requested) const
{
    if (m_align != Align::None)
        return requested;
    // Frame and one gap stay fixed, and the rest is rounded to the nearest multiple of the spot
    // count. With frame 1, gap 1 and 10 spots, 98 becomes 103 and 97 becomes 93, so the pitch in
    // spotRect() divides evenly.
    const int s = 2 * frameWidth() + m_hSpace;
    const double c = std::trunc(double(requested - s) / m_spots + 0.5);
    return int(s + c * m_spots);
}

void TGauge95::applyWidth(int width)
{
    resize(width, height());
    m_lastWidth = width;
}

void TGauge95::followParent()
{
    QWidget *parent = m_align == Align::Client ? parentWidget() : nullptr;
    if (m_followed && m_followed != parent)
        m_followed->removeEventFilter(this);
    m_followed = parent;
    if (!parent)
        return;
    parent->installEventFilter(this);
    setGeometry(parent->contentsRect());
    m_lastWidth = width();
}

bool TGauge95::eventFilter(QObject *watched, QEvent *event)
{
    // The parent already has its new size when Resize arrives. The event is not consumed, so the
    // parent still handles it.
    if (watched == m_followed && event->type() == QEvent::Resize) {
        setGeometry(m_followed->contentsRect());
        m_lastWidth = width();
    }
    return QWidget::eventFilter(watched, event);
}
