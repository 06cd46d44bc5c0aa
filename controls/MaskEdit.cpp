/*
 * A line edit that, given a mask, overwrites characters in place instead of inserting and removing
 * them, so literals stay where they are. Keys, paste and input methods lead to typeText() or
 * clearPositions(), which build the whole new text and hand it to replaceText(). setValue() is the
 * way in for program changes and does not count as an edit. With an empty mask, keys and input
 * methods get the plain QLineEdit behaviour.
 */
#include "MaskEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>

MaskEdit::MaskEdit(QWidget *parent) : QLineEdit(parent)
{
    // The menu's and drop's edits bypass the mask; everything goes through the keys instead.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

void MaskEdit::setMask(const EditMask &mask)
{
    // The value must be read while the old mask still applies, since value() interprets the text
    // through m_mask.
    const QString current = value();
    m_mask = mask;
    setMaxLength(qMax(1, m_mask.length()));
    setValue(current);
}

void MaskEdit::setValue(const QString &value)
{
    setText(m_mask.editText(value));
    setModified(false);
    setCursorPosition(m_mask.nextEditable(0));
}

QString MaskEdit::value() const
{
    return m_mask.value(text());
}

// The order matters: setText() clears the modified flag and does not emit textEdited, so both are
// supplied afterwards to make the change look like the user's typing.
void MaskEdit::replaceText(const QString &text, int cursor)
{
    setText(text);
    setCursorPosition(cursor);
    setModified(true);
    emit textEdited(text);
}

void MaskEdit::clearPositions(int from, int to)
{
    QString t = text();
    for (int i = from; i < to && i < t.size(); ++i) {
        if (!m_mask.isLiteral(i))
            t[i] = m_mask.blank();
    }
    replaceText(t, from);
}

// All or nothing: the work is done on a copy, and one refused character leaves the text as it was.
// A selection starting at 3 with 4 characters blanks positions 3 to 6, then typing starts at 3.
bool MaskEdit::typeText(const QString &typed)
{
    QString t = text();
    int from = cursorPosition();
    int to = from;
    if (hasSelectedText()) {
        from = selectionStart();
        to = from + int(selectedText().size());
    }
    // Check everything first: a refused character changes nothing, not even the selection.
    QString result = t;
    for (int i = from; i < to; ++i) {
        if (!m_mask.isLiteral(i))
            result[i] = m_mask.blank();
    }
    int pos = from;
    for (const QChar c : typed) {
        // Looked up again for each character, because the position after the last one may be a
        // literal.
        pos = m_mask.nextEditable(pos);
        if (pos >= m_mask.length() || !m_mask.accepts(pos, c)) {
            QApplication::beep();
            return false;
        }
        result[pos++] = c;
    }
    replaceText(result, m_mask.nextEditable(pos));
    return true;
}

void MaskEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_mask.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event == QKeySequence::Paste) {
        // Line breaks are dropped first, as typeText() would otherwise test them against the mask
        // like any character.
        typeText(QApplication::clipboard()->text().remove(u'\n').remove(u'\r'));
        return;
    }
    if (event == QKeySequence::Cut) {
        if (hasSelectedText()) {
            QApplication::clipboard()->setText(selectedText());
            clearPositions(selectionStart(), selectionStart() + int(selectedText().size()));
        }
        return;
    }
    // Swallowed here, so that QLineEdit's own history cannot change the text past the mask.
    if (event == QKeySequence::Undo || event == QKeySequence::Redo) {
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (hasSelectedText()) {
            clearPositions(selectionStart(), selectionStart() + int(selectedText().size()));
        } else {
            // With the cursor at 3 the search starts at 2; a negative result means nothing before
            // the cursor can be cleared.
            const int pos = m_mask.previousEditable(cursorPosition() - 1);
            if (pos >= 0)
                clearPositions(pos, pos + 1);
        }
        return;
    case Qt::Key_Delete:
        if (hasSelectedText()) {
            clearPositions(selectionStart(), selectionStart() + int(selectedText().size()));
        } else if (cursorPosition() < m_mask.length()) {
            const int pos = cursorPosition();
            clearPositions(pos, pos + 1);
            setCursorPosition(pos);
        }
        return;
    default:
        break;
    }
    const QString typed = event->text();
    // Ctrl and Alt combinations are not typing; they go on to QLineEdit, as do the cursor keys.
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (printable) {
        typeText(typed);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void MaskEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_mask.isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Only committed text is checked and entered; text still being composed is not shown in the
    // field.
    if (!event->commitString().isEmpty())
        typeText(event->commitString());
    event->accept();
}
