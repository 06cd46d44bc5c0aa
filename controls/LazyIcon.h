#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QPixmap>

#include <functional>

// An icon whose picture is drawn when it is first needed, not when the icon is made: every
// window is made at start, and most of their icons are drawn much later if ever. Once drawn it
// is a plain icon of that picture, disabled and scaled forms included.
class LazyIcon : public QIconEngine
{
public:
    using Draw = std::function<QPixmap()>;

    static QIcon icon(Draw draw);

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;

private:
    explicit LazyIcon(Draw draw);
    const QIcon &drawn();

    Draw m_draw;
    QIcon m_drawn;
};
