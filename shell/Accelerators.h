#pragma once

#include <QObject>

class QWidget;

// The accelerator letters ("&" in a caption) of one window's buttons and group boxes, acting the
// moment their key is pressed: a button is clicked and a radio item checked at once, instead of
// after Qt's animated click of 100 ms, so that a key typed straight after (Enter on the default
// button, say) already sees the result. A group box's accelerator leads to its checked item.
//
// A window whose controls take no characters may also let the plain letter, without Alt, act as
// its accelerator when the focused control leaves the key unused.
class Accelerators : public QObject
{
    Q_OBJECT

public:
    // Installs the accelerators on the window once; a second call only changes the letters.
    static void install(QWidget *window, bool plainLetters = false);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Accelerators(QWidget *window);

    void watchControls();
    // Clicks the button or leads into the group box; false when the control cannot act.
    static bool trigger(QWidget *control);
    QWidget *controlForLetter(QChar letter) const;

    QWidget *m_window = nullptr;
    bool m_plainLetters = false;
};
