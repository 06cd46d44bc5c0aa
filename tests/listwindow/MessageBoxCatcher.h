#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <functional>

// Answers every message box that opens while it lives, recording its text and caption, after an
// optional action that runs while the box is still open.
class MessageBoxCatcher : public QObject
{
public:
    explicit MessageBoxCatcher(std::function<void()> whileOpen = {})
        : m_whileOpen(std::move(whileOpen))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || m_busy)
                return;
            m_busy = true;
            m_texts << box->text();
            m_captions << box->windowTitle();
            if (m_whileOpen)
                m_whileOpen();
            box->done(QMessageBox::Ok);
            m_busy = false;
        });
        m_poll.start(10);
    }
    const QStringList &texts() const { return m_texts; }
    const QStringList &captions() const { return m_captions; }

private:
    std::function<void()> m_whileOpen;
    QTimer m_poll;
    QStringList m_texts;
    QStringList m_captions;
    bool m_busy = false;
};
