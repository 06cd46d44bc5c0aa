#pragma once

#include "shell/ModalWindow.h"

// The name list window; for now only its frame and caption.
class TFormNamen : public ModalWindow
{
    Q_OBJECT

public:
    explicit TFormNamen(QWidget *parent = nullptr);
};
