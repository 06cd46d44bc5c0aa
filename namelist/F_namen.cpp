#include "namelist/F_namen.h"

#include "shell/Fonts.h"

TFormNamen::TFormNamen(QWidget *parent) : ModalWindow(parent)
{
    setObjectName(QStringLiteral("FormNamen"));
    setWindowTitle(QStringLiteral("Namen bearbeiten"));
    setFont(Fonts::window());
    setOuterSize(QSize(329, 470));
}
