#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// Gives a top-level window an outer size that includes the window manager's frame. The frame is
// known only once the window is mapped, so the client area is first given the whole size and
// shrunk by the frame as soon as the window manager reports it; later resizing by the user is
// left alone.
class WindowFrame : public QObject
{
    Q_OBJECT

public:
    static void setOuterSize(QWidget *window, QSize outer);
    // Places the window, with the given outer size, in the middle of its screen.
    static void centreOnScreen(QWidget *window, QSize outer);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowFrame(QWidget *window, QSize outer);

    QWidget *m_window = nullptr;
    QSize m_outer;
};
