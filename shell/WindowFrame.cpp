#include "shell/WindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

WindowFrame::WindowFrame(QWidget *window, QSize outer)
    : QObject(window), m_window(window), m_outer(outer)
{}

void WindowFrame::setOuterSize(QWidget *window, QSize outer)
{
    window->resize(outer);
    window->installEventFilter(new WindowFrame(window, outer));
}

void WindowFrame::centreOnScreen(QWidget *window, QSize outer)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QPoint place(area.x() + (area.width() - outer.width()) / 2,
                       area.y() + (area.height() - outer.height()) / 2);
    // A window already placed there is not asked to move again, which the window manager would
    // see; the first move is always made, as it keeps a dialog from centring itself.
    if (!window->testAttribute(Qt::WA_Moved) || window->frameGeometry().topLeft() != place)
        window->move(place);
}

bool WindowFrame::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
    case QEvent::UpdateRequest: {
        const QSize frame = m_window->frameGeometry().size() - m_window->size();
        if (!frame.isEmpty()) {
            m_window->resize(m_outer - frame);
            deleteLater();
            m_window->removeEventFilter(this);
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
