#include "BackupGridHook.h"

#include "BackupListDialog.h"
#include "shell/Application.h"
#include "storage/BackupHistory.h"
#include "storage/ListTable.h"

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>

#include <exception>

BackupGridHook::BackupGridHook(QAbstractItemView *grid, Link link, QMenu *menu)
    : QObject(grid), m_grid(grid), m_link(std::move(link))
{
    setObjectName(QStringLiteral("BackupGridHook"));
    menu->addSeparator();
    QAction *backups =
        menu->addAction(QStringLiteral("&Sicherungen..."), this, &BackupGridHook::showBackups);
    backups->setObjectName(QStringLiteral("ActionSicherungen"));
}

void BackupGridHook::showBackups()
{
    // Without the program's folder the table has no place, and so no history.
    if (m_link.table->directory().isEmpty()) {
        showError(QStringLiteral("Der Ordner der Tabelle ist nicht bekannt; es gibt keine "
                                 "Sicherungen."));
        return;
    }
    const QString copy = BackupListDialog::choose(m_link.table->filePath(), m_grid->window());
    if (!copy.isEmpty())
        restore(copy);
}

bool BackupGridHook::restore(const QString &copyPath)
{
    if (!m_link.prepare())
        return false;
    ListTable *table = m_link.table;
    QString failure;
    // The table is closed while its file is replaced; it is opened again whatever the restore
    // did, so the grid shows what the file now holds.
    table->close();
    try {
        BackupHistory(table->filePath()).restore(copyPath, m_link.keep());
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    try {
        table->openOrCreate();
    } catch (const std::exception &error) {
        if (failure.isEmpty())
            failure = QString::fromUtf8(error.what());
    }
    if (!failure.isEmpty()) {
        showError(failure);
        return false;
    }
    return true;
}

void BackupGridHook::showError(const QString &text) const
{
    Application::showError(text, m_grid->window());
}
