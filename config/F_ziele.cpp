#include "config/F_ziele.h"

#include "shell/Fonts.h"

TFormZiele::TFormZiele(QWidget *parent) : ModalWindow(parent)
{
    setObjectName(QStringLiteral("FormZiele"));
    setWindowTitle(QStringLiteral("Konfiguration bearbeiten"));
    setFont(Fonts::window());
    setOuterSize(QSize(399, 470));
}
