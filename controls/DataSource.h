#pragma once

#include "storage/ListTable.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QWidget;

// Binds data-aware widgets (grid, navigator) to one list table, so that they share its current
// row and state. Every action may throw std::runtime_error with the table's German message; the
// table is then as the refusal left it (a refused row stays in editing).
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    ~DataSource() override;

    void setTable(ListTable *table); // nullptr unbinds
    ListTable *table() const { return m_table; }

    // With auto-edit a browsing row goes into editing as soon as the user types into a cell.
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }

    bool isActive() const; // bound to an open table
    ListTable::State state() const;
    bool isEditing() const;  // Edit or Insert
    bool isModified() const; // the table's: a value of the row being edited was written

    // A widget holding a cell edit that is not yet in the row buffer registers how to write it
    // there; it is run before the row is stored, and throws when the value is refused.
    void addEditCommitter(QObject *owner, std::function<void()> commit);
    void updateRecord();

    void edit();                                              // Browse -> Edit
    void setFieldValue(int fieldIndex, const QString &value); // auto-edit, then the field rules
    void post();
    void cancel();
    // Before the current row is left: store it when it was changed, drop it when not.
    void checkBrowseMode();

    // Moves leave the current row as checkBrowseMode() does; `row` counts the rows as they are
    // before that, with a new row still at its place.
    void moveTo(int row);
    void first();
    void prior();
    void next();
    void last();
    void insert();
    void append();
    void deleteCurrent();
    void refresh();

    // Asks "Datensatz löschen?"; true when the user agrees.
    static bool confirmDelete(QWidget *parent);

signals:
    void tableChanged();
    // State, current row or row count changed: widgets showing them refresh.
    void dataSetChanged();
    void stateChanged(ListTable::State state);

private:
    void onStateChanged(ListTable::State state);

    QPointer<ListTable> m_table;
    bool m_autoEdit = true;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_committers;
    std::vector<QMetaObject::Connection> m_connections;
};
