#pragma once

#include <QObject>
#include <QString>
#include <functional>

class ListTable;
class QAbstractItemView;
class QMenu;

// Adds "Sicherungen..." to a list window's grid menu: the table's history of backups, from which
// the user puts a copy back. The restore replaces the table in one step (a whole new file renamed
// over it) after saving the table it replaces into the history, so a restore can itself be undone;
// the grid then shows the restored rows.
class BackupGridHook : public QObject
{
    Q_OBJECT
public:
    // What the hook needs of its window.
    struct Link
    {
        ListTable *table = nullptr;
        // Readies the window for replacing its table (ends a running download, stores a pending
        // edit); false when it cannot, the user told why.
        std::function<bool()> prepare;
        // How many copies of the table the history keeps.
        std::function<int()> keep;
    };

    BackupGridHook(QAbstractItemView *grid, Link link, QMenu *menu);

public slots:
    void showBackups();
    // Puts the copy back as the window's table; false when it did not, the user told why.
    bool restore(const QString &copyPath);

private:
    void showError(const QString &text) const;

    QAbstractItemView *m_grid = nullptr;
    Link m_link;
};
