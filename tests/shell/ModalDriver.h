#pragma once

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

// Acts on the next modal window from inside its own event loop: armed before the key that opens
// the window, it waits until the window is visible and active, then runs the action. A window
// still open when the driver is destroyed, or after the deadline, is closed, so that a failing
// test never hangs in a modal loop.
class ModalDriver : public QObject
{
public:
    // Acts only on a window of the given class, so that a window opened from inside another is
    // not taken for it.
    explicit ModalDriver(std::function<void(QWidget *)> action, const char *className = "QDialog")
        : m_action(std::move(action)), m_className(className)
    {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || !modal->isActiveWindow() ||
                !modal->inherits(m_className))
                return;
            m_poll.stop();
            m_acted = true;
            m_target = modal;
            m_action(modal);
        });
        m_guard.setSingleShot(true);
        m_guard.setInterval(5000);
        connect(&m_guard, &QTimer::timeout, this, [this] {
            m_poll.stop();
            closeModal();
        });
    }
    ~ModalDriver() override { closeModal(); }

    void arm()
    {
        m_acted = false;
        m_poll.start();
        m_guard.start();
    }
    bool acted() const { return m_acted; }

private:
    // Before acting, whatever modal window is open; afterwards only the one acted on.
    void closeModal()
    {
        if (m_acted) {
            if (m_target && m_target->isVisible())
                m_target->hide();
            return;
        }
        while (QWidget *modal = QApplication::activeModalWidget())
            modal->hide();
    }

    std::function<void(QWidget *)> m_action;
    const char *m_className = nullptr;
    QTimer m_poll;
    QTimer m_guard;
    bool m_acted = false;
    QPointer<QWidget> m_target;
};
