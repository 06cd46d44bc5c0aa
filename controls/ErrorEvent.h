#pragma once

#include <QEvent>
#include <QString>

class QObject;

// Carries a refusal out of Qt's own item-view and button machinery: the widget posts it to
// itself once its state is consistent and throws the message from its own event() handler,
// where the application's error handler catches it.
class ErrorEvent : public QEvent
{
public:
    explicit ErrorEvent(QString message);

    static QEvent::Type eventType();
    const QString &message() const { return m_message; }

    static void post(QObject *receiver, const QString &message);
    // Throws std::runtime_error with the message when event is an ErrorEvent.
    static void rethrow(QEvent *event);

private:
    QString m_message;
};
