#include "shell/F_option.h"

#include "shell/Application.h"
#include "shell/Fonts.h"
#include "shell/PortSetting.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <exception>

TFormOptionen::TFormOptionen(QWidget *parent) : ModalWindow(parent)
{
    setObjectName(QStringLiteral("FormOptionen"));
    setWindowTitle(QStringLiteral("Optionen einstellen"));
    setOuterSize(QSize(256, 260));

    // The title is set on the first showing (see showEvent).
    RadioGroupCom = new QGroupBox(this);
    RadioGroupCom->setObjectName(QStringLiteral("RadioGroupCom"));
    RadioGroupCom->setFont(Fonts::control());
    RadioGroupCom->setGeometry(24, 32, 201, 105);
    auto *column = new QVBoxLayout(RadioGroupCom);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(0);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        m_items[i] = new QRadioButton(QStringLiteral("COM&%1").arg(i + 1), RadioGroupCom);
        m_items[i]->setObjectName(QStringLiteral("RadioGroupComItem%1").arg(i));
        column->addWidget(m_items[i]);
    }
    m_items[0]->setChecked(true);

    ButtonSchliessen = new QPushButton(QStringLiteral("&Ok"), this);
    ButtonSchliessen->setObjectName(QStringLiteral("ButtonSchliessen"));
    ButtonSchliessen->setFont(Fonts::control());
    ButtonSchliessen->setGeometry(24, 184, 89, 25);
    ButtonSchliessen->setDefault(true);

    ButtonAbbruch = new QPushButton(QStringLiteral("&Abbruch"), this);
    ButtonAbbruch->setObjectName(QStringLiteral("ButtonAbbruch"));
    ButtonAbbruch->setFont(Fonts::control());
    ButtonAbbruch->setGeometry(136, 184, 89, 25);

    setTabOrder(RadioGroupCom, ButtonSchliessen);
    setTabOrder(ButtonSchliessen, ButtonAbbruch);

    // Set last: every control has its own font, so the window font is never measured and its
    // face is not loaded at start-up.
    setFont(Fonts::window());

    connect(ButtonSchliessen, &QPushButton::clicked, this, [this] {
        // The result is set before the write, so the dialog closes even when the write fails;
        // the error is shown first.
        setResult(kResultOk);
        try {
            ButtonSchliessenClick();
        } catch (const std::exception &error) {
            Application::showError(QString::fromUtf8(error.what()));
        }
        done(kResultOk);
    });
    connect(ButtonAbbruch, &QPushButton::clicked, this, [this] { done(kResultAbort); });
}

int TFormOptionen::itemIndex() const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->isChecked())
            return int(i);
    }
    return -1;
}

void TFormOptionen::setItemIndex(int index)
{
    if (index < 0) {
        // Radio buttons refuse to uncheck the last checked one while they are exclusive.
        for (QRadioButton *item : m_items) {
            item->setAutoExclusive(false);
            item->setChecked(false);
            item->setAutoExclusive(true);
        }
        return;
    }
    m_items[std::min<std::size_t>(std::size_t(index), m_items.size() - 1)]->setChecked(true);
}

void TFormOptionen::showEvent(QShowEvent *event)
{
    // A group box measures its title as soon as it gets one, which loads the font; doing that
    // here keeps it out of the start-up before the main menu appears.
    if (RadioGroupCom->title().isEmpty())
        RadioGroupCom->setTitle(QStringLiteral("&serielle Schnittstelle"));
    // A window restored by the window manager is not being shown anew.
    if (!event->spontaneous())
        FormShow();
    ModalWindow::showEvent(event);
}

void TFormOptionen::FormShow()
{
    // The number is passed on as stored; the group limits the index itself.
    const int port = PortSetting::read();
    setItemIndex(port <= 0 ? -1 : port - 1);
}

void TFormOptionen::ButtonSchliessenClick()
{
    PortSetting::write(itemIndex() + 1);
}
