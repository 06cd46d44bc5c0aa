/*
 * Presents a gauge to a screen reader as a progress bar on a fixed scale of 0 to 100, whatever
 * range the gauge itself has. create() makes the wrapper, interface_cast() leads Qt to the numeric
 * methods, and text and number both come from percent() at the moment of asking.
 */
#include "Gauge95Accessible.h"

#include "Gauge95.h"

Gauge95Accessible::Gauge95Accessible(TGauge95 *gauge)
    : QAccessibleWidget(gauge, QAccessible::ProgressBar)
{}

QAccessibleInterface *Gauge95Accessible::create(const QString &className, QObject *object)
{
    // Qt asks again with the names of base classes, so the match can be exact; null leaves the
    // object to other factories.
    if (className != QLatin1String(TGauge95::staticMetaObject.className()))
        return nullptr;
    auto *gauge = qobject_cast<TGauge95 *>(object);
    return gauge ? new Gauge95Accessible(gauge) : nullptr;
}

TGauge95 *Gauge95Accessible::gauge() const
{
    return static_cast<TGauge95 *>(widget());
}

void *Gauge95Accessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString Gauge95Accessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return QStringLiteral("%1 %").arg(gauge()->percent());
    // A name the widget already has wins over the fallback below.
    const QString text = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && text.isEmpty())
        return QStringLiteral("Fortschritt");
    return text;
}

QVariant Gauge95Accessible::currentValue() const
{
    return gauge()->percent();
}

void Gauge95Accessible::setCurrentValue(const QVariant &) {}

QVariant Gauge95Accessible::maximumValue() const
{
    return 100;
}

QVariant Gauge95Accessible::minimumValue() const
{
    return 0;
}

QVariant Gauge95Accessible::minimumStepSize() const
{
    return 1;
}
