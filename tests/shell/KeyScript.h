#pragma once

#include <QApplication>
#include <QKeySequence>
#include <QStringList>
#include <QTest>
#include <QWidget>

// Presses keys in a window as a user would: "Alt+3,Return,Escape"; "close" stands for the close
// box. Accelerators animate their click, so each key is given time to take effect.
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
