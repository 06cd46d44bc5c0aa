#pragma once

#include <QPoint>

class QAbstractItemView;
class QEvent;

// The keyboard's way to a grid's right-click menu, shared by every hook that adds to that menu.
class GridMenuKey
{
public:
    // The menu key, or Shift+F10 as elsewhere on the desktop (Qt itself only knows the menu key).
    static bool matches(const QEvent *event);

    // Where a menu opened from the keyboard appears: at the current cell, where the user's eyes
    // are; at the grid's corner without one.
    static QPoint position(const QAbstractItemView *view);
};
