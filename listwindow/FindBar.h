#pragma once

#include "RowSearch.h"

#include <QPointer>
#include <QWidget>

class DBGrid;
class QLabel;
class QLineEdit;
class QShortcut;

// The search field of a list window: Ctrl+F opens it below the grid, typing moves the grid's
// current row to the first row from there that holds the text, Enter and F3 go on to the next,
// Shift+F3 back to the previous, both wrapping around; Escape closes it and gives the focus back
// to the grid. Every move goes through the data source, so a pending edit is stored first, or
// refused as a move of the navigator refuses it. The window places the bar; it only says when it
// opens and closes.
class FindBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 25;

    explicit FindBar(DBGrid *grid, QWidget *window);

    void openSearch();
    void closeSearch();
    void findNext();
    void findPrevious();

    QString hint() const;

signals:
    void openChanged(bool open);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search(RowSearch::Direction direction, bool includeCurrent);

    QPointer<DBGrid> m_grid;
    QLabel *m_label = nullptr;
    QLineEdit *m_text = nullptr;
    QLabel *m_hint = nullptr;
    QShortcut *m_next = nullptr;
    QShortcut *m_previous = nullptr;
};
