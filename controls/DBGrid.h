#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <vector>

class DataSource;
class DBGridDelegate;
class ListTableModel;

// The data grid: one column per visible field of the data source's table, titled with the
// field's display name and as wide as its display width in characters, a row indicator in the
// vertical header, and editing in place. Leaving an edited row stores it; a refusal keeps the row
// in editing, moves to the offending field's column and is thrown from the grid's own event()
// as std::runtime_error for the application's error handler.
//
// Keys: Tab / Shift+Tab from cell to cell (Tab from the last cell of the last row appends),
// Up / Down / PageUp / PageDown / Ctrl+Home / Ctrl+End between rows (Down on the last row
// appends), Insert inserts a row, Ctrl+Delete deletes the current row after a question,
// Escape drops the pending edit, Enter ends the cell edit.
//
// The grid scrolls by whole rows, the top row always shown in full, and keeps the current row in
// view whenever it is resized.
class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    ~DBGrid() override;

    void setDataSource(DataSource *dataSource);
    DataSource *dataSource() const;
    ListTableModel *listModel() const { return m_model; }

    // The cell editor that is open, or nullptr.
    QWidget *activeEditor() const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyboardSearch(const QString &) override {}
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    bool isActive() const;
    bool handleKey(QKeyEvent *event);
    bool isGridKey(const QKeyEvent *event) const;
    void commitEditor();
    void discardEditor();
    bool moveToCell(int row, int column);
    void moveToRow(int row);
    void appendRow();
    void nextCell();
    void priorCell();
    void syncToTable(int column = -1);
    void refuse(const QString &message);
    void applyColumnWidths();
    void onEditorCreated(QWidget *editor);
    void onEditorEdited();
    void onFieldFocusRequested(int fieldIndex);
    void onStateChanged();
    void alignTopRow();

    QPointer<DataSource> m_dataSource;
    ListTableModel *m_model = nullptr;
    DBGridDelegate *m_delegate = nullptr;
    QPointer<QWidget> m_editor;
    QPersistentModelIndex m_editorIndex;
    QPointer<QWidget> m_refusedEditor;
    bool m_syncing = false;
    std::vector<QMetaObject::Connection> m_connections;
    std::vector<QMetaObject::Connection> m_tableConnections;
};
