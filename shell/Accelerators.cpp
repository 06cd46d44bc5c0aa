#include "shell/Accelerators.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QShortcutEvent>
#include <QWidget>

namespace {

// The letter after the single "&" of a caption ("&&" is a literal ampersand), in upper case.
QChar mnemonicLetter(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) != QLatin1Char('&'))
            return caption.at(i + 1).toUpper();
        ++i;
    }
    return {};
}

QString captionOf(const QWidget *control)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    if (const auto *group = qobject_cast<const QGroupBox *>(control))
        return group->title();
    return {};
}

} // namespace

Accelerators::Accelerators(QWidget *window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("Accelerators"));
    window->installEventFilter(this);
}

void Accelerators::install(QWidget *window, bool plainLetters)
{
    auto *accelerators = window->findChild<Accelerators *>(QStringLiteral("Accelerators"),
                                                           Qt::FindDirectChildrenOnly);
    if (!accelerators)
        accelerators = new Accelerators(window);
    accelerators->m_plainLetters = plainLetters;
}

void Accelerators::watchControls()
{
    // Installing a filter again only moves it to the front, so every showing may do this.
    for (QAbstractButton *button : m_window->findChildren<QAbstractButton *>())
        button->installEventFilter(this);
    for (QGroupBox *group : m_window->findChildren<QGroupBox *>())
        group->installEventFilter(this);
}

bool Accelerators::trigger(QWidget *control)
{
    if (!control->isEnabled() || !control->isVisible())
        return false;
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        // As the animated click does: a radio item takes the focus along with the check.
        if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus))
            button->setFocus(Qt::ShortcutFocusReason);
        button->click();
        return true;
    }
    auto *group = qobject_cast<QGroupBox *>(control);
    if (!group || group->isCheckable())
        return false;
    // Into the group at its checked item, the first item taking the focus when none is checked.
    QWidget *target = nullptr;
    for (QRadioButton *item : group->findChildren<QRadioButton *>()) {
        if (item->isChecked() && item->isEnabled() && item->isVisibleTo(group)) {
            target = item;
            break;
        }
    }
    for (QWidget *w : group->findChildren<QWidget *>()) {
        if (target)
            break;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(group))
            target = w;
    }
    if (target)
        target->setFocus(Qt::ShortcutFocusReason);
    return true;
}

QWidget *Accelerators::controlForLetter(QChar letter) const
{
    for (QWidget *control : m_window->findChildren<QWidget *>()) {
        if ((qobject_cast<QAbstractButton *>(control) || qobject_cast<QGroupBox *>(control)) &&
            control->isEnabled() && control->isVisible() &&
            mnemonicLetter(captionOf(control)) == letter)
            return control;
    }
    return nullptr;
}

bool Accelerators::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show) {
            watchControls();
        } else if (event->type() == QEvent::KeyPress && m_plainLetters) {
            // Reaches the window only when the focused control left the key unused.
            auto *key = static_cast<QKeyEvent *>(event);
            const auto chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
            if (!(key->modifiers() & chords) && key->text().size() == 1 &&
                key->text().front().isLetterOrNumber()) {
                if (QWidget *control = controlForLetter(key->text().front().toUpper())) {
                    trigger(control);
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Shortcut) {
        auto *shortcut = static_cast<QShortcutEvent *>(event);
        auto *control = qobject_cast<QWidget *>(watched);
        // A letter shared by two controls keeps Qt's way: it moves the focus between them.
        if (control && !shortcut->isAmbiguous() && trigger(control))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
