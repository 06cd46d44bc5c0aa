#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <utility>

class QCoreApplication;
class QWidget;

// F1 in any of the program's windows opens the handbook at that window's chapter. One filter on
// the application serves every window and dialog, those opened from a window too, so that no
// window needs code of its own for it.
class HelpKey : public QObject
{
    Q_OBJECT

public:
    // Installs the filter once on the application.
    static void install(QCoreApplication *application);

    // The chapter of the window that holds the widget: that of the nearest window, control or
    // dialog up its chain of parents that has one, else the handbook's table of contents.
    static QString chapterFor(const QWidget *widget);
    // Each window or dialog class with a chapter of its own, and that chapter.
    static QList<std::pair<QString, QString>> chapters();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit HelpKey(QObject *parent);
};
