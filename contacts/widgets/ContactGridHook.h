#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

class ListTable;
class QAbstractItemView;
class QMenu;

// Adds contact import and export to a name list grid without touching its layout: a context menu
// ("Importieren...", "Exportieren...") and dropping a .vcf or .csv file onto it. An import shows
// its summary and stores nothing unless the user chooses "Übernehmen"; the table as it was then
// goes into the history of backups first, so the import can be undone.
class ContactGridHook : public QObject
{
    Q_OBJECT
public:
    // The home country for dialling, read when an import starts (a region code such as "DE").
    using Country = std::function<QString()>;
    // How many copies of the table the history keeps, read when an import stores its rows.
    using Keep = std::function<int()>;

    ContactGridHook(QAbstractItemView *grid, ListTable *table, Country country, Keep keep);

    // Both report failures in a message box; importFile returns the number of rows stored.
    int importFile(const QString &path);
    void exportFile(const QString &path);

    QMenu *contextMenu() const { return m_menu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void importChosen();
    void exportChosen();
    static QString droppedFile(const QEvent *event);

    QAbstractItemView *m_grid = nullptr;
    ListTable *m_table = nullptr;
    Country m_country;
    Keep m_keep;
    QMenu *m_menu = nullptr;
};
