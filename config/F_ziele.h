#pragma once

#include "shell/ModalWindow.h"

// The configuration window; for now only its frame and caption.
class TFormZiele : public ModalWindow
{
    Q_OBJECT

public:
    explicit TFormZiele(QWidget *parent = nullptr);
};
