/*
 * Wraps a message in a custom event and turns it back into an exception once the receiver's
 * event() passes it to rethrow().
 */
#include "ErrorEvent.h"

#include <QCoreApplication>
#include <stdexcept>

ErrorEvent::ErrorEvent(QString message) : QEvent(eventType()), m_message(std::move(message)) {}

QEvent::Type ErrorEvent::eventType()
{
    // Static, because each registerEventType() call hands out a new number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void ErrorEvent::post(QObject *receiver, const QString &message)
{
    QCoreApplication::postEvent(receiver, new ErrorEvent(message));
}

void ErrorEvent::rethrow(QEvent *event)
{
    if (event->type() == eventType())
        throw std::runtime_error(static_cast<ErrorEvent *>(event)->message().toStdString());
}
