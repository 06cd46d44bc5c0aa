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
        WindowFrame::centreOnScreen(this, m_outer.isValid() ? m_outer : frameGeometry().size());
        m_placed = true;
    }
    QDialog::setVisible(visible);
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
