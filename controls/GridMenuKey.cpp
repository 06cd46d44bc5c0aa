/*
 * Recognises the keys that ask for a context menu and finds the screen point to open it at.
 */
#include "GridMenuKey.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>

bool GridMenuKey::matches(const QEvent *event)
{
    if (event->type() == QEvent::ContextMenu)
        return static_cast<const QContextMenuEvent *>(event)->reason() ==
               QContextMenuEvent::Keyboard;
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // The comparison is exact once the keypad flag is masked out, so Ctrl+Shift+F10 does not
    // match.
    return key->key() == Qt::Key_F10 &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

QPoint GridMenuKey::position(const QAbstractItemView *view)
{
    const QRect cell = view->visualRect(view->currentIndex());
    return view->viewport()->mapToGlobal(cell.isValid() ? cell.center() : QPoint(0, 0));
}
