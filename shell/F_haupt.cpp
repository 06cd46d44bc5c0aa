#include "shell/F_haupt.h"

#include "shell/Accelerators.h"
#include "shell/Fonts.h"
#include "shell/WindowFrame.h"

#include <QAccessibleWidget>
#include <QDialog>
#include <QPushButton>

namespace {

// A plain widget reads as a "filler" to a screen reader, which then does not announce the main
// menu as a window when it gets the focus.
QAccessibleInterface *mainWindowAccessible(const QString &className, QObject *object)
{
    if (className != QLatin1String(TFormHaupt::staticMetaObject.className()))
        return nullptr;
    auto *window = qobject_cast<TFormHaupt *>(object);
    return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

} // namespace

TFormHaupt::TFormHaupt(QWidget *parent) : QWidget(parent, Qt::Window)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&mainWindowAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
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
    // Only buttons here: a letter typed without Alt presses the button it marks.
    Accelerators::install(this, true);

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
    showModal(m_formNamen);
}

void TFormHaupt::ButtonZieleClick()
{
    showModal(m_formZiele);
}

void TFormHaupt::ButtonInfoClick()
{
    showModal(m_formAbout);
}

void TFormHaupt::ButtonOptionenClick()
{
    showModal(m_formOptionen);
}

void TFormHaupt::showModal(QDialog *form)
{
    if (!form)
        return;
    form->exec();
    // When a message box and its window close together the window manager may leave the focus
    // nowhere; the menu takes it back.
    activateWindow();
}

void TFormHaupt::ButtonSchliessenClick()
{
    close();
}
