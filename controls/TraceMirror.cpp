#include "TraceMirror.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

TraceMirror::TraceMirror(QPlainTextEdit *view, QObject *parent) : QObject(parent), m_view(view)
{
    // The trace bounds itself; the view must not drop blocks on its own.
    m_view->setMaximumBlockCount(0);
    m_view->setReadOnly(true);
    m_view->setUndoRedoEnabled(false);
    m_view->installEventFilter(this);
}

bool TraceMirror::live() const
{
    return m_view && m_filled;
}

bool TraceMirror::viewVisible() const
{
    return m_view && m_view->isVisible();
}

void TraceMirror::refill(bool shown)
{
    if (!m_view)
        return;
    m_filled = shown && m_wholeText;
    m_view->setPlainText(m_filled ? m_wholeText() : QString());
}

bool TraceMirror::eventFilter(QObject *watched, QEvent *event)
{
    // Shown and hidden with the view itself or with its window.
    if (watched == m_view && event->type() == QEvent::Show)
        refill(true);
    else if (watched == m_view && event->type() == QEvent::Hide)
        refill(false);
    return QObject::eventFilter(watched, event);
}

void TraceMirror::replaceLastLine(const QByteArray &line)
{
    if (!live())
        return;
    QTextCursor cursor(m_view->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(m_display(line));
}

void TraceMirror::appendLine(const QByteArray &line)
{
    if (!live())
        return;
    QTextCursor cursor(m_view->document());
    cursor.movePosition(QTextCursor::End);
    // One change over two blocks: the view's layout then drops the blocks' line layouts instead
    // of keeping one for every line added, which would cost tens of bytes a character.
    cursor.insertText(u'\n' + m_display(line));
}

void TraceMirror::dropFrontLines(qsizetype count)
{
    if (!live() || count <= 0)
        return;
    QTextDocument *document = m_view->document();
    const QTextBlock keep = document->findBlockByNumber(int(count));
    QTextCursor cursor(document);
    if (keep.isValid())
        cursor.setPosition(keep.position(), QTextCursor::KeepAnchor);
    else
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

QString TraceMirror::displayText(const QByteArray &line)
{
    QString text(line.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const uchar b = uchar(line[i]);
        text[i] = b < 0x20 ? QChar(0x2400 + b) : b == 0x7F ? QChar(0x2421) : QChar(b);
    }
    return text;
}
