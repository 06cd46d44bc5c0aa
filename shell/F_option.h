#pragma once

#include "shell/ModalWindow.h"

#include <array>

class QGroupBox;
class QPushButton;
class QRadioButton;

// The options dialog: which serial port, COM1 to COM4. It shows the stored number each time it
// is shown and stores the choice only on "Ok".
class TFormOptionen : public ModalWindow
{
    Q_OBJECT

public:
    explicit TFormOptionen(QWidget *parent = nullptr);

    // The selected item of the port group: 0 to 3, or -1 with nothing selected.
    int itemIndex() const;
    // Limited to the items: below 0 selects nothing, above the last selects the last.
    void setItemIndex(int index);

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The item that takes the focus for the group: the checked one, or the first.
    QRadioButton *focusItem() const;
    void updateTabStop();
    void FormShow();
    void ButtonSchliessenClick();

    QGroupBox *RadioGroupCom = nullptr;
    std::array<QRadioButton *, 4> m_items{};
    QPushButton *ButtonSchliessen = nullptr;
    QPushButton *ButtonAbbruch = nullptr;
};
