#pragma once

#include "shell/ModalWindow.h"

class QLabel;
class QPushButton;

// The about box. Release date and version come from the program file's own version record,
// read once when the window is created, so that they always match the file.
class TFormAbout : public ModalWindow
{
    Q_OBJECT

public:
    // programFile: the file whose record is shown; empty means the running program's.
    explicit TFormAbout(QWidget *parent = nullptr, const QString &programFile = QString());

private:
    void FormCreate(const QString &programFile);
    QLabel *addLabel(const char *name, const QString &text, int top, int edge, bool rightAligned);

    QLabel *LabelStand = nullptr;
    QLabel *LabelVersion = nullptr;
    QPushButton *ButtonOK = nullptr;
};
