#pragma once

#include <QColor>
#include <QRegion>
#include <QWidget>

// A progress control: a value between MinValue and MaxValue shown as a row of equal spots in a
// panel frame. A growing value paints only the newly lit spots, at once; every other change
// repaints the control whole, at once.
class TGauge95 : public QWidget
{
    Q_OBJECT
public:
    enum class Align { None, Client }; // Client: fills the parent's contents rect
    enum class Bevel { None, Lowered, Raised };

    static constexpr int kMinSpots = 1;
    static constexpr int kMaxSpots = 65500;
    static constexpr int kInitialWidth = 267; // the width rule turns it into 265
    static constexpr int kInitialHeight = 20;

    explicit TGauge95(QWidget *parent = nullptr);

    QColor barColor() const { return m_barColor; }
    void setBarColor(const QColor &color);
    qint32 minValue() const { return m_minValue; }
    void setMinValue(qint32 value);
    qint32 maxValue() const { return m_maxValue; }
    void setMaxValue(qint32 value);
    qint32 currValue() const { return m_currValue; }
    void setCurrValue(qint32 value);
    qint32 steps() const { return m_steps; }
    void setSteps(qint32 steps); // below 1: ignored
    quint16 spots() const { return m_spots; }
    void setSpots(quint16 spots); // outside kMinSpots..kMaxSpots: ignored
    quint16 vSpace() const { return m_vSpace; }
    void setVSpace(quint16 space);
    quint16 hSpace() const { return m_hSpace; }
    void setHSpace(quint16 space);
    // Applies the width rule (with Align::None) and keeps the height.
    void setWidth(int width);

    Align align() const { return m_align; }
    void setAlign(Align align);
    Bevel bevelOuter() const { return m_bevelOuter; }
    void setBevelOuter(Bevel bevel);
    Bevel bevelInner() const { return m_bevelInner; }
    void setBevelInner(Bevel bevel);
    int bevelWidth() const { return m_bevelWidth; }
    void setBevelWidth(int width);
    int borderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);
    QColor color() const { return m_color; } // background behind the spots
    void setColor(const QColor &color);

    int frameWidth() const; // border plus the bevels that are not none
    int litSpots() const;   // spots the current value lights
    // The share of the range the current value has reached, 0 to 100, rounded down.
    int percent() const;
    int paintedSpots() const { return m_paintedSpots; }
    QRect spotRect(int spot) const; // spot counted from 1

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void repaintWhole();
    // Tells a screen reader, if one listens, that the share changed.
    void announceValue();
    void paintIncrement();
    int snappedWidth(int requested) const;
    void applyWidth(int width);
    void followParent();
    void paintPanel(class QPainter &painter);
    void paintSpots(class QPainter &painter, int from, int to);

    QColor m_barColor{0, 0, 128};
    qint32 m_minValue = 0;
    qint32 m_maxValue = 100;
    qint32 m_currValue = 0;
    qint32 m_steps = 100;
    quint16 m_spots = 20;
    quint16 m_vSpace = 3;
    quint16 m_hSpace = 3;
    Align m_align = Align::None;
    Bevel m_bevelOuter = Bevel::Lowered;
    Bevel m_bevelInner = Bevel::None;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    QColor m_color;
    int m_paintedSpots = 0;
    int m_lastWidth = 0;
    QWidget *m_followed = nullptr;
    // While paintIncrement() repaints the new spots: their area and range.
    QRegion m_incrementRegion;
    int m_incrementFrom = 0;
    int m_incrementTo = 0;
};
