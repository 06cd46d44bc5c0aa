#include "shell/F_option.h"

#include "settings/PortSetting.h"
#include "shell/Accelerators.h"
#include "shell/Application.h"
#include "shell/Fonts.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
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
        m_items[i]->installEventFilter(this);
        connect(m_items[i], &QRadioButton::toggled, this, &TFormOptionen::updateTabStop);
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
    // Only buttons and radio items here: a letter typed without Alt acts as its accelerator.
    Accelerators::install(this, true);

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

QRadioButton *TFormOptionen::focusItem() const
{
    const int index = itemIndex();
    return m_items[std::size_t(index < 0 ? 0 : index)];
}

void TFormOptionen::updateTabStop()
{
    // The group is one tab stop, at its checked item; the others still take a mouse click.
    QRadioButton *stop = focusItem();
    for (QRadioButton *item : m_items)
        item->setFocusPolicy(item == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TFormOptionen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return ModalWindow::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const auto found = std::find(m_items.begin(), m_items.end(), watched);
    if (found == m_items.end() || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return ModalWindow::eventFilter(watched, event);
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        step = 1;
        break;
    default:
        return ModalWindow::eventFilter(watched, event);
    }
    // The arrows go round the group, checking each item they reach.
    const int count = int(m_items.size());
    const int next = (int(found - m_items.begin()) + step + count) % count;
    m_items[std::size_t(next)]->setChecked(true);
    m_items[std::size_t(next)]->setFocus(Qt::OtherFocusReason);
    return true;
}

void TFormOptionen::showEvent(QShowEvent *event)
{
    // A group box measures its title as soon as it gets one, which loads the font; doing that
    // here keeps it out of the start-up before the main menu appears.
    if (RadioGroupCom->title().isEmpty())
        RadioGroupCom->setTitle(QStringLiteral("&serielle Schnittstelle"));
    // A window restored by the window manager is not being shown anew.
    if (!event->spontaneous()) {
        FormShow();
        // The focus goes into the group at its checked item, wherever it was left last time.
        QWidget *focus = focusWidget();
        if (!focus || RadioGroupCom->isAncestorOf(focus))
            focusItem()->setFocus();
    }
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
