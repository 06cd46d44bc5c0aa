/*
 * Turns button clicks into calls on the bound DataSource and mirrors the table's position and
 * state in which buttons are enabled. The source's change signals lead to updateButtons(), while a
 * click goes through clickButton(), which catches a refusal and posts it back to the navigator for
 * event() to throw. m_buttons and m_shown are both indexed by the enum value. Visibility is kept
 * in m_shown, and layoutButtons() shares the width among the buttons marked there.
 */
#include "DBNavigator.h"

#include "DataSource.h"
#include "ErrorEvent.h"
#include "LazyIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <stdexcept>

namespace {

constexpr int kGlyphSize = 16;
constexpr int kButtonWidth = 24;
constexpr int kButtonHeight = 25;

int indexOf(DBNavigator::Button b)
{
    return static_cast<int>(b);
}

// The upright side stands at baseX from y 3 to 13, the tip at tipX and y 8. A tip left of the base
// points left, so triangle(4.5, 10.5) is the Prior arrow and triangle(11.5, 5.5) the Next arrow.
QPainterPath triangle(qreal tipX, qreal baseX)
{
    QPainterPath path;
    path.moveTo(baseX, 3);
    path.lineTo(tipX, 8);
    path.lineTo(baseX, 13);
    path.closeSubpath();
    return path;
}

QPixmap glyph(DBNavigator::Button which)
{
    using B = DBNavigator::Button;
    QPixmap pixmap(kGlyphSize, kGlyphSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.0));
    p.setBrush(Qt::black);
    switch (which) {
    case B::First:
        p.drawRect(QRectF(3, 3, 1.5, 10));
        p.drawPath(triangle(5.5, 11));
        break;
    case B::Prior:
        p.drawPath(triangle(4.5, 10.5));
        break;
    case B::Next:
        p.drawPath(triangle(11.5, 5.5));
        break;
    case B::Last:
        p.drawPath(triangle(10.5, 5));
        p.drawRect(QRectF(11.5, 3, 1.5, 10));
        break;
    case B::Insert:
        p.drawRect(QRectF(7, 3, 2, 10));
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case B::Delete:
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case B::Edit: {
        QPainterPath up;
        up.moveTo(3, 11);
        up.lineTo(8, 5);
        up.lineTo(13, 11);
        up.closeSubpath();
        p.drawPath(up);
        break;
    }
    case B::Post:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 2.0));
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(6.5, 12), QPointF(13, 4)}));
        break;
    case B::Cancel:
        p.setPen(QPen(Qt::black, 2.0));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case B::Refresh: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1.6));
        // Angles count in sixteenths of a degree, counterclockwise from three o'clock. The arc
        // starts at 100 degrees and sweeps 280 to end at 20, which leaves a gap at the upper
        // right; the arrow head sits at the start of the arc and points into it.
        p.drawArc(QRectF(3.5, 3.5, 9, 9), 100 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        QPainterPath head;
        head.moveTo(7, 1);
        head.lineTo(11, 3.8);
        head.lineTo(7, 6.5);
        head.closeSubpath();
        p.drawPath(head);
        break;
    }
    }
    p.end();
    return pixmap;
}

// Indexed by the enum value, so the order must match Button. A new button also needs an entry in
// allButtons(), hint() and glyph(), and a higher kButtonCount.
const char *const kObjectNames[] = {"ButtonFirst",  "ButtonPrior",  "ButtonNext", "ButtonLast",
                                    "ButtonInsert", "ButtonDelete", "ButtonEdit", "ButtonPost",
                                    "ButtonCancel", "ButtonRefresh"};

} // namespace

DBNavigator::DBNavigator(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Datensatz-Navigator"));
    for (Button b : allButtons()) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(kObjectNames[indexOf(b)]));
        button->setToolTip(hint(b));
        // The buttons show only a glyph: a screen reader names them by their hint.
        button->setAccessibleName(hint(b));
        button->setIcon(LazyIcon::icon([b] { return glyph(b); }));
        button->setIconSize(QSize(kGlyphSize, kGlyphSize));
        button->setAutoRaise(false);
        // The grid keeps the focus while the navigator acts on its row.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, b] { clickButton(b); });
        m_buttons[indexOf(b)] = button;
        m_shown[indexOf(b)] = true;
    }
    // Comes after the loop because it dereferences all ten pointers. With no source bound yet it
    // disables every button.
    updateButtons();
}

QList<DBNavigator::Button> DBNavigator::allButtons()
{
    return {Button::First,  Button::Prior, Button::Next, Button::Last,   Button::Insert,
            Button::Delete, Button::Edit,  Button::Post, Button::Cancel, Button::Refresh};
}

QString DBNavigator::hint(Button which)
{
    switch (which) {
    case Button::First:
        return QStringLiteral("Erster Datensatz");
    case Button::Prior:
        return QStringLiteral("Vorheriger Datensatz");
    case Button::Next:
        return QStringLiteral("Nächster Datensatz");
    case Button::Last:
        return QStringLiteral("Letzter Datensatz");
    case Button::Insert:
        return QStringLiteral("Datensatz einfügen");
    case Button::Delete:
        return QStringLiteral("Datensatz löschen");
    case Button::Edit:
        return QStringLiteral("Datensatz bearbeiten");
    case Button::Post:
        return QStringLiteral("Übernehmen");
    case Button::Cancel:
        return QStringLiteral("Bearbeiten abbrechen");
    case Button::Refresh:
        return QStringLiteral("Daten aktualisieren");
    }
    return {};
}

QToolButton *DBNavigator::button(Button which) const
{
    return m_buttons[indexOf(which)];
}

void DBNavigator::setDataSource(DataSource *dataSource)
{
    // The old source must be cut off first, or its changes would go on refreshing this navigator.
    // One already destroyed has left the QPointer null and has no connections to undo.
    if (m_dataSource)
        disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = dataSource;
    if (dataSource) {
        connect(dataSource, &DataSource::dataSetChanged, this, &DBNavigator::updateButtons);
        connect(dataSource, &DataSource::tableChanged, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::setVisibleButtons(const QList<Button> &buttons)
{
    // Walking allButtons() rather than the argument fixes the order and ignores duplicates: {Last,
    // First} still puts First on the left.
    for (Button b : allButtons()) {
        m_shown[indexOf(b)] = buttons.contains(b);
        m_buttons[indexOf(b)]->setVisible(m_shown[indexOf(b)]);
    }
    layoutButtons();
    // sizeHint() depends on how many buttons are shown, so the parent layout has to ask again.
    updateGeometry();
}

QList<DBNavigator::Button> DBNavigator::visibleButtons() const
{
    QList<Button> result;
    for (Button b : allButtons()) {
        if (m_shown[indexOf(b)])
            result.append(b);
    }
    return result;
}

void DBNavigator::updateButtons()
{
    const DataSource *ds = m_dataSource;
    const bool active = ds && ds->isActive() && isEnabled();
    // Asking for single rows, not the count: counting would scan the whole file at every change.
    const int row = active ? ds->table()->currentRow() : -1;
    const bool any = active && ds->table()->hasRow(0);
    const bool editing = active && ds->isEditing();
    // Row 0 and -1 (no active table) both count as the first. In a table of three rows, row 2 is
    // the last because hasRow(3) is false.
    const bool atFirst = row <= 0;
    const bool atLast = !active || !ds->table()->hasRow(row + 1);
    auto set = [this](Button b, bool on) {
        m_buttons[indexOf(b)]->setEnabled(on);
    };
    set(Button::First, active && !atFirst);
    set(Button::Prior, active && !atFirst);
    set(Button::Next, active && !atLast);
    set(Button::Last, active && !atLast);
    set(Button::Insert, active);
    set(Button::Delete, any);
    set(Button::Edit, active && !editing);
    set(Button::Post, editing);
    set(Button::Cancel, editing);
    set(Button::Refresh, active);
}

void DBNavigator::clickButton(Button which)
{
    // This can be called while the matching button is disabled; an unbound or closed source is
    // then ignored.
    DataSource *ds = m_dataSource;
    if (!ds || !ds->isActive())
        return;
    try {
        switch (which) {
        case Button::First:
            ds->first();
            break;
        case Button::Prior:
            ds->prior();
            break;
        case Button::Next:
            ds->next();
            break;
        case Button::Last:
            ds->last();
            break;
        case Button::Insert:
            ds->insert();
            break;
        case Button::Delete:
            if (ds->table()->hasRow(0) && DataSource::confirmDelete(window()))
                ds->deleteCurrent();
            break;
        case Button::Edit:
            ds->edit();
            break;
        case Button::Post:
            ds->post();
            break;
        case Button::Cancel:
            ds->cancel();
            break;
        case Button::Refresh:
            ds->refresh();
            break;
        }
    } catch (const std::runtime_error &e) {
        // Thrown once the button's own click handling is over.
        ErrorEvent::post(this, QString::fromUtf8(e.what()));
    }
    // Reached after a refusal too, since the catch does not rethrow, so the buttons show the state
    // the table was left in.
    updateButtons();
}

bool DBNavigator::event(QEvent *event)
{
    // Does nothing for other events. A posted refusal leaves this function as an exception and
    // does not get to QWidget::event().
    ErrorEvent::rethrow(event);
    return QWidget::event(event);
}

QSize DBNavigator::sizeHint() const
{
    // All ten buttons ask for 240 by 25 pixels; with none shown the width is still that of one
    // button.
    return {kButtonWidth * qMax(1, int(visibleButtons().size())), kButtonHeight};
}

void DBNavigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void DBNavigator::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateButtons();
}

void DBNavigator::layoutButtons()
{
    const QList<Button> shown = visibleButtons();
    if (shown.isEmpty())
        return;
    // The width is shared out evenly; the pixels left over go to the first buttons.
    const int n = int(shown.size());
    // For ten buttons in 243 pixels, each is 24 and extra is 3: the first three become 25 wide and
    // the other seven 24, which adds up to 243. The early return above keeps n from being zero.
    const int each = width() / n;
    const int extra = width() % n;
    int x = 0;
    for (int i = 0; i < n; ++i) {
        const int w = each + (i < extra ? 1 : 0);
        m_buttons[indexOf(shown[i])]->setGeometry(x, 0, w, height());
        x += w;
    }
}

DataSource *DBNavigator::dataSource() const
{
    return m_dataSource;
}
