#include "shell/ModalWindow.h"

#include "shell/Accelerators.h"
#include "shell/WindowFrame.h"

#include <QKeyEvent>

ModalWindow::ModalWindow(QWidget *parent) : QDialog(parent)
{
    // Shown above the main menu by the window manager, but placed on the screen by us.
    setWindowFlag(Qt::Dialog);
    Accelerators::install(this);
}

void ModalWindow::setOuterSize(QSize outer)
{
    m_outer = outer;
    WindowFrame::setOuterSize(this, outer);
}

void ModalWindow::setClientSize(QSize client)
{
    m_outer = QSize();
    setFixedSize(client);
}

void ModalWindow::setVisible(bool visible)
{
    if (visible && !m_placed) {
        // An explicit move also keeps the dialog from re-centring itself on later showings.
        WindowFrame::centreOnScreen(this, outerSize());
        m_placed = true;
        m_centring = true;
    }
    if (!visible)
        m_centring = false;
    QDialog::setVisible(visible);
}

QSize ModalWindow::outerSize() const
{
    if (m_outer.isValid())
        return m_outer;
    // Before the window manager has framed the window, the main menu's frame is the best guess.
    QSize frame = frameGeometry().size() - size();
    if (frame.isNull() && parentWidget())
        frame = parentWidget()->window()->frameGeometry().size() - parentWidget()->window()->size();
    return size() + frame;
}

bool ModalWindow::event(QEvent *event)
{
    const bool result = QDialog::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
    case QEvent::UpdateRequest:
        // A window laid out by its client area learns its frame only from the window manager,
        // after it was placed: the whole frame is centred again once, as soon as it is known.
        if (m_centring && isVisible() && !(frameGeometry().size() - size()).isNull()) {
            m_centring = false;
            WindowFrame::centreOnScreen(this, outerSize());
        }
        break;
    default:
        break;
    }
    return result;
}

void ModalWindow::reject()
{
    done(kResultCancel);
}

void ModalWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
