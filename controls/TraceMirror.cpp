#include "TraceMirror.h"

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
}

void TraceMirror::reset(const QList<QByteArray> &lines)
{
    if (!m_view)
        return;
    QStringList texts;
    texts.reserve(lines.size());
    for (const QByteArray &line : lines)
        texts += m_display(line);
    m_view->setPlainText(texts.join(u'\n'));
}

void TraceMirror::replaceLastLine(const QByteArray &line)
{
    if (!m_view)
        return;
    QTextCursor cursor(m_view->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(m_display(line));
}

void TraceMirror::appendLine(const QByteArray &line)
{
    if (!m_view)
        return;
    QTextCursor cursor(m_view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(m_display(line));
}

void TraceMirror::dropFrontLines(qsizetype count)
{
    if (!m_view || count <= 0)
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
