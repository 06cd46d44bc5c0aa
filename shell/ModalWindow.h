#pragma once

#include <QDialog>
#include <QSize>

// A window shown modally from the main menu: one object for the whole run, hidden when closed.
// It is centred on the screen the first time and reappears where it was; Escape closes nothing,
// and the close box ends it with the cancel result.
class ModalWindow : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kResultOk = 1;
    static constexpr int kResultCancel = 2;
    static constexpr int kResultAbort = 3;

    explicit ModalWindow(QWidget *parent = nullptr);

    void setVisible(bool visible) override;
    void reject() override;

protected:
    // The size including the window manager's frame.
    void setOuterSize(QSize outer);
    // The size of the client area, for windows laid out by it.
    void setClientSize(QSize client);
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The size with the window manager's frame, estimated until the frame is known.
    QSize outerSize() const;

    QSize m_outer;
    bool m_placed = false;
    bool m_centring = false;
};
