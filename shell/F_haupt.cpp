#include "shell/F_haupt.h"

#include "shell/Fonts.h"
#include "shell/WindowFrame.h"

#include <QDialog>
#include <QPushButton>

TFormHaupt::TFormHaupt(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormHaupt"));
    setWindowTitle(QStringLiteral("Velkaro - Hauptmenü"));
    move(320, 146);
    WindowFrame::setOuterSize(this, QSize(249, 260));

    ButtonNamen = addButton("ButtonNamen", QStringLiteral("&Namenliste bearbeiten"), 16);
    ButtonZiele = addButton("ButtonZiele", QStringLiteral("&Konfiguration bearbeiten"), 56);
    ButtonInfo = addButton("ButtonInfo", QStringLiteral("&Info"), 112);
    ButtonOptionen = addButton("ButtonOptionen", QStringLiteral("&Optionen"), 144);
    ButtonSchliessen = addButton("ButtonSchliessen", QStringLiteral("&Schließen"), 184);
    ButtonSchliessen->setDefault(true);

    // Not top to bottom: "Schließen" comes third.
    setTabOrder(ButtonNamen, ButtonZiele);
    setTabOrder(ButtonZiele, ButtonSchliessen);
    setTabOrder(ButtonSchliessen, ButtonOptionen);
    setTabOrder(ButtonOptionen, ButtonInfo);
    ButtonNamen->setFocus();

    // Set last: every control has its own font, so the window font is never measured and its
    // face is not loaded at start-up.
    setFont(Fonts::window());

    connect(ButtonNamen, &QPushButton::clicked, this, &TFormHaupt::ButtonNamenClick);
    connect(ButtonZiele, &QPushButton::clicked, this, &TFormHaupt::ButtonZieleClick);
    connect(ButtonInfo, &QPushButton::clicked, this, &TFormHaupt::ButtonInfoClick);
    connect(ButtonOptionen, &QPushButton::clicked, this, &TFormHaupt::ButtonOptionenClick);
    connect(ButtonSchliessen, &QPushButton::clicked, this, &TFormHaupt::ButtonSchliessenClick);
}

void TFormHaupt::setWindows(QDialog *formNamen, QDialog *formZiele, QDialog *formAbout,
                            QDialog *formOptionen)
{
    m_formNamen = formNamen;
    m_formZiele = formZiele;
    m_formAbout = formAbout;
    m_formOptionen = formOptionen;
}

QPushButton *TFormHaupt::addButton(const char *name, const QString &caption, int top)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(Fonts::control());
    button->setGeometry(24, top, 185, 25);
    // Enter presses the button that has the focus, as on every button of the menu.
    button->setAutoDefault(true);
    return button;
}

void TFormHaupt::ButtonNamenClick()
{
    if (m_formNamen)
        m_formNamen->exec();
}

void TFormHaupt::ButtonZieleClick()
{
    if (m_formZiele)
        m_formZiele->exec();
}

void TFormHaupt::ButtonInfoClick()
{
    if (m_formAbout)
        m_formAbout->exec();
}

void TFormHaupt::ButtonOptionenClick()
{
    if (m_formOptionen)
        m_formOptionen->exec();
}

void TFormHaupt::ButtonSchliessenClick()
{
    close();
}
