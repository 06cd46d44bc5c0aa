#pragma once

#include <QApplication>
#include <QKeySequence>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

// Presses keys in a window as a user would: "Alt+3,Return,Escape"; "close" stands for the close
// box. Each key is given time for what it starts, a window it opens becoming active, say.
inline void pressKeys(QWidget *window, const QString &script)
{
    for (const QString &token : script.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (token == QLatin1String("close")) {
            window->close();
            continue;
        }
        const QKeyCombination key = QKeySequence::fromString(token)[0];
        QWidget *target = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        QTest::qWait(150);
    }
}

// Types keys as a fast typist does, gapMs apart from now on, each into the focus of the window on
// top at its moment, whether or not the key before has finished its work: a modal window that
// key opened runs its own loop while the next key comes.
inline void typeFast(const QString &script, int gapMs)
{
    const QStringList tokens = script.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        QTimer::singleShot(int(i) * gapMs, qApp, [token = tokens[i]] {
            QWidget *top = QApplication::activeModalWidget();
            if (!top)
                top = QApplication::activeWindow();
            if (!top)
                return;
            const QKeyCombination key = QKeySequence::fromString(token)[0];
            QWidget *target = top->focusWidget() ? top->focusWidget() : top;
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
        });
    }
}
