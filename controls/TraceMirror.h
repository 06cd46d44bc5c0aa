#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QPlainTextEdit;

// Keeps a read-only text view equal to a line trace, one text block per trace line, applying each
// change of the trace as it comes (last line replaced, line appended, lines dropped from the
// front) so a long trace costs nothing per update.
class TraceMirror : public QObject
{
    Q_OBJECT
public:
    using Display = std::function<QString(const QByteArray &line)>;

    explicit TraceMirror(QPlainTextEdit *view, QObject *parent = nullptr);

    // How a trace line's bytes are shown; the default is displayText().
    void setDisplay(Display display) { m_display = std::move(display); }

    // Follows any trace with lines(), and the signals lastLineReplaced(QByteArray),
    // lineAppended(QByteArray) and linesDropped(qsizetype).
    template<class Trace>
    void follow(const Trace *trace)
    {
        reset(trace->lines());
        connect(trace, &Trace::lastLineReplaced, this, &TraceMirror::replaceLastLine);
        connect(trace, &Trace::lineAppended, this, &TraceMirror::appendLine);
        connect(trace, &Trace::linesDropped, this, &TraceMirror::dropFrontLines);
    }

    void reset(const QList<QByteArray> &lines);
    void replaceLastLine(const QByteArray &line);
    void appendLine(const QByteArray &line);
    void dropFrontLines(qsizetype count);

    // Bytes as Latin-1, control bytes as their visible symbols (U+2400 on).
    static QString displayText(const QByteArray &line);

private:
    QPointer<QPlainTextEdit> m_view;
    Display m_display = &TraceMirror::displayText;
};
