#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class TGauge95;

// What a screen reader learns of a gauge: a progress bar whose value is the share of the range
// reached, in per cent, since the raw values (free bytes of a queue) mean nothing to a listener.
class Gauge95Accessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit Gauge95Accessible(TGauge95 *gauge);

    // For QAccessible::installFactory: answers for gauges only.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override; // read-only: ignored
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    TGauge95 *gauge() const;
};
