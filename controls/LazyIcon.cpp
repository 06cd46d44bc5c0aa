/*
 * Wraps a drawing function in an icon engine that hands its requests to an ordinary icon, built by
 * drawn() on first use.
 */
#include "LazyIcon.h"

LazyIcon::LazyIcon(Draw draw) : m_draw(std::move(draw)) {}

QIcon LazyIcon::icon(Draw draw)
{
    return QIcon(new LazyIcon(std::move(draw)));
}

const QIcon &LazyIcon::drawn()
{
    if (m_drawn.isNull())
        m_drawn = QIcon(m_draw());
    return m_drawn;
}

QSize LazyIcon::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return drawn().actualSize(size, mode, state);
}

QPixmap LazyIcon::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return drawn().pixmap(size, mode, state);
}

QPixmap LazyIcon::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // The size arrives in device pixels, but QIcon::pixmap() takes logical ones: 32 by 32 at scale
    // 2 becomes 16 by 16 at ratio 2.
    return drawn().pixmap(size / scale, scale, mode, state);
}

void LazyIcon::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QList<QSize> LazyIcon::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return drawn().availableSizes(mode, state);
}

QIconEngine *LazyIcon::clone() const
{
    auto *copy = new LazyIcon(m_draw);
    // A copy of a drawn icon keeps the picture; otherwise the copy draws its own when asked.
    copy->m_drawn = m_drawn;
    return copy;
}
