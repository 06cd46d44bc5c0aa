#pragma once

#include "storage/ListTable.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <vector>

class DataSource;

// Item model over the list table of a data source: one row per table row, one column per
// visible field. Values are read from the table only when a view asks for them, so a view
// reads just the rows it shows. Until the table has scanned its file for deleted records, the
// model counts the rows the file's header counts and drops the excess from the end as the scan,
// run while the event loop is idle, finds them. The vertical header carries the row indicator of
// the current row (browsing, editing or inserting).
class ListTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ListTableModel(DataSource *dataSource, QObject *parent = nullptr);

    DataSource *dataSource() const;
    ListTable *table() const;

    int fieldIndex(int column) const;         // -1 when out of range
    int columnForField(int fieldIndex) const; // -1 when hidden
    const Field *field(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The message of the last value refused by setData(), empty when it was taken.
    QString lastError() const { return m_lastError; }

    // True while views are being told of a row the table inserted or removed. A view's current
    // index moved meanwhile is the item view's own repair, not a move of the user's.
    bool isChangingRows() const { return m_shiftFrom >= 0 || m_trimming; }

private:
    void rebind();
    void reset();
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void onRowChanged(int row);
    void onCurrentRowChanged(int row);
    void onStateChanged();
    void updateIndicator(int row);
    int tableRow(int modelRow) const;
    void scanAhead();
    void trimRows();

    QPointer<DataSource> m_dataSource;
    QPointer<ListTable> m_table;
    std::vector<QMetaObject::Connection> m_connections;
    QList<int> m_columns; // field index of each column
    int m_rowCount = 0;
    // While views are told of a row the table has already inserted or removed, model rows still
    // count the old way: at and after m_shiftFrom they are m_shift rows off the table's.
    int m_shiftFrom = -1;
    int m_shift = 0;
    int m_indicatorRow = -1;
    bool m_trimming = false;
    QTimer m_scanTimer;
    QString m_lastError;
    QIcon m_browseIcon;
    QIcon m_editIcon;
    QIcon m_insertIcon;
};
