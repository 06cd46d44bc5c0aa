#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QPlainTextEdit;

// Keeps a read-only text view equal to a line trace, one text block per trace line, while the
// view is on screen. Then it applies each change of the trace as it comes (last line replaced,
// line appended, lines dropped from the front), so a long trace costs nothing per update.
//
// A hidden view holds no text: a text view that is not painted keeps the layout of every block
// it is given, some 40 bytes of memory for each byte of trace. It is filled from the trace when
// it is shown and emptied when it is hidden, so only a view on screen costs its text.
class TraceMirror : public QObject
{
    Q_OBJECT
public:
    using Display = std::function<QString(const QByteArray &line)>;

    explicit TraceMirror(QPlainTextEdit *view, QObject *parent = nullptr);

    // How a trace line's bytes are shown; the default is displayText().
    void setDisplay(Display display) { m_display = std::move(display); }

    // Follows any trace with lineCount(), line(qsizetype), and the signals
    // lastLineReplaced(QByteArray), lineAppended(QByteArray) and linesDropped(qsizetype).
    template<class Trace>
    void follow(const Trace *trace)
    {
        m_wholeText = [this, trace] {
            QString text;
            for (qsizetype i = 0; i < trace->lineCount(); ++i) {
                if (i > 0)
                    text += u'\n';
                text += m_display(trace->line(i));
            }
            return text;
        };
        connect(trace, &Trace::lastLineReplaced, this, &TraceMirror::replaceLastLine);
        connect(trace, &Trace::lineAppended, this, &TraceMirror::appendLine);
        connect(trace, &Trace::linesDropped, this, &TraceMirror::dropFrontLines);
        refill(viewVisible());
    }

    void replaceLastLine(const QByteArray &line);
    void appendLine(const QByteArray &line);
    void dropFrontLines(qsizetype count);

    // Bytes as Latin-1, control bytes as their visible symbols (U+2400 on).
    static QString displayText(const QByteArray &line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool live() const;
    bool viewVisible() const;
    void refill(bool shown);

    QPointer<QPlainTextEdit> m_view;
    Display m_display = &TraceMirror::displayText;
    std::function<QString()> m_wholeText;
    bool m_filled = false;
};
