#include "DBGrid.h"

#include "DBGridDelegate.h"
#include "DataSource.h"
#include "ErrorEvent.h"
#include "ListTableModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <stdexcept>

namespace {

constexpr int kIndicatorWidth = 14;
constexpr int kCellPadding = 6;

} // namespace

DBGrid::DBGrid(QWidget *parent) : QTableView(parent), m_delegate(new DBGridDelegate(this))
{
    setItemDelegate(m_delegate);
    connect(m_delegate, &DBGridDelegate::editorCreated, this, &DBGrid::onEditorCreated);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Fixed row heights keep the header's bookkeeping independent of the number of rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 5);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setFixedWidth(kIndicatorWidth);
    verticalHeader()->setIconSize(QSize(10, 10));
    setDataSource(nullptr);
}

DBGrid::~DBGrid()
{
    // Editors go before the model so that nothing writes into a table on the way out.
    m_editor = nullptr;
}

void DBGrid::setDataSource(DataSource *dataSource)
{
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataSource = dataSource;
    auto *oldModel = m_model;
    m_model = new ListTableModel(dataSource, this);
    setModel(m_model);
    delete oldModel;
    m_connections = {
        connect(m_model, &QAbstractItemModel::modelReset, this,
                [this] {
                    applyColumnWidths();
                    syncToTable();
                }),
        connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { syncToTable(); }),
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { syncToTable(); }),
    };
    if (dataSource) {
        auto rebindTable = [this] {
            for (const auto &c : m_tableConnections)
                disconnect(c);
            m_tableConnections.clear();
            if (ListTable *table = m_dataSource ? m_dataSource->table() : nullptr) {
                m_tableConnections = {
                    connect(table, &ListTable::currentRowChanged, this, [this] { syncToTable(); }),
                    connect(table, &ListTable::fieldFocusRequested, this,
                            &DBGrid::onFieldFocusRequested),
                };
            }
        };
        m_connections.push_back(connect(dataSource, &DataSource::tableChanged, this, rebindTable));
        m_connections.push_back(
            connect(dataSource, &DataSource::stateChanged, this, &DBGrid::onStateChanged));
        dataSource->addEditCommitter(this, [this] { commitEditor(); });
        rebindTable();
    }
    applyColumnWidths();
    syncToTable();
}

bool DBGrid::isActive() const
{
    return m_dataSource && m_dataSource->isActive();
}

QWidget *DBGrid::activeEditor() const
{
    if (!m_editor || !m_editorIndex.isValid())
        return nullptr;
    return indexWidget(m_editorIndex) == m_editor ? m_editor.data() : nullptr;
}

void DBGrid::applyColumnWidths()
{
    const int charWidth = fontMetrics().horizontalAdvance(u'0');
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (const Field *field = m_model->field(c))
            setColumnWidth(c, field->effectiveDisplayWidth() * charWidth + kCellPadding);
    }
}

bool DBGrid::event(QEvent *event)
{
    ErrorEvent::rethrow(event);
    return QTableView::event(event);
}

void DBGrid::refuse(const QString &message)
{
    if (QWidget *editor = activeEditor())
        editor->setFocus();
    else
        setFocus();
    ErrorEvent::post(this, message);
}

void DBGrid::syncToTable(int column)
{
    if (!isActive())
        return;
    const int row = m_dataSource->table()->currentRow();
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    // An editor left open on another row would write into the wrong row buffer.
    if (QWidget *editor = activeEditor(); editor && m_editorIndex.row() != row)
        discardEditor();
    const int col =
        qBound(0, column >= 0 ? column : currentIndex().column(), m_model->columnCount() - 1);
    const QModelIndex index = m_model->index(row, col);
    if (index != currentIndex()) {
        QScopedValueRollback guard(m_syncing, true);
        setCurrentIndex(index);
    }
    scrollTo(index);
}

void DBGrid::commitEditor()
{
    QWidget *editor = activeEditor();
    if (!editor)
        return;
    if (DBGridDelegate::isEditorModified(editor)) {
        const int field = m_model->fieldIndex(m_editorIndex.column());
        try {
            m_dataSource->setFieldValue(field, DBGridDelegate::editorValue(editor));
        } catch (...) {
            // The refused text stays in the open editor for the user to correct.
            editor->setFocus();
            throw;
        }
        DBGridDelegate::setEditorModified(editor, false);
    }
    discardEditor();
}

void DBGrid::discardEditor()
{
    QWidget *editor = activeEditor();
    m_editor = nullptr;
    m_editorIndex = QPersistentModelIndex();
    if (editor)
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DBGrid::onEditorCreated(QWidget *editor)
{
    if (auto *lineEdit = qobject_cast<QLineEdit *>(editor))
        connect(lineEdit, &QLineEdit::textEdited, this, &DBGrid::onEditorEdited);
}

void DBGrid::onEditorEdited()
{
    // Auto-edit: the row goes into editing with the first change typed into a cell.
    if (!m_dataSource || m_dataSource->isEditing() || !m_dataSource->autoEdit())
        return;
    try {
        m_dataSource->edit();
    } catch (const std::runtime_error &e) {
        refuse(QString::fromUtf8(e.what()));
    }
}

void DBGrid::onFieldFocusRequested(int fieldIndex)
{
    const int column = m_model->columnForField(fieldIndex);
    if (column < 0)
        return;
    if (QWidget *editor = activeEditor()) {
        if (m_editorIndex.column() == column) {
            editor->setFocus();
            return;
        }
        discardEditor();
    }
    syncToTable(column);
    setFocus();
}

void DBGrid::onStateChanged()
{
    // A row edit ended from outside (the navigator's cancel, a closed table): the cell edit goes.
    if (m_dataSource && !m_dataSource->isEditing() && activeEditor() &&
        DBGridDelegate::isEditorModified(activeEditor()))
        discardEditor();
}

bool DBGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!isActive() || !index.isValid())
        return false;
    if (!(m_model->flags(index) & Qt::ItemIsEditable))
        return false;
    if (!m_dataSource->isEditing() && !m_dataSource->autoEdit())
        return false;
    // The row buffer is the current row's; other rows are reached through moveToCell first.
    if (index.row() != m_dataSource->table()->currentRow())
        return false;
    if (!QTableView::edit(index, trigger, event))
        return false;
    QWidget *editor = indexWidget(index);
    if (editor && editor != m_editor) {
        m_editor = editor;
        m_editorIndex = index;
        // Installed after the delegate's filter, so this one sees the editor's events first.
        editor->installEventFilter(this);
    }
    return true;
}

void DBGrid::commitData(QWidget *editor)
{
    // Reached only through Qt's own editing paths; a refusal keeps the editor open.
    if (editor != activeEditor() || !DBGridDelegate::isEditorModified(editor))
        return;
    try {
        m_dataSource->setFieldValue(m_model->fieldIndex(m_editorIndex.column()),
                                    DBGridDelegate::editorValue(editor));
        DBGridDelegate::setEditorModified(editor, false);
    } catch (const std::runtime_error &e) {
        m_refusedEditor = editor;
        refuse(QString::fromUtf8(e.what()));
    }
}

void DBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor && editor == m_refusedEditor) {
        m_refusedEditor = nullptr;
        editor->setFocus();
        return;
    }
    if (editor == activeEditor()) {
        discardEditor();
        if (hint == QAbstractItemDelegate::RevertModelCache && m_dataSource) {
            try {
                m_dataSource->cancel();
            } catch (const std::runtime_error &e) {
                refuse(QString::fromUtf8(e.what()));
            }
        }
        return;
    }
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Removing the current row makes the selection model step to a neighbour of its own choice;
    // where the cursor goes then is the table's to say, and the grid follows it once told.
    if (m_syncing || m_model->isChangingRows() || !isActive() || !current.isValid())
        return;
    const int tableRow = m_dataSource->table()->currentRow();
    if (current.row() == tableRow)
        return;
    // A row change that came neither through the keys nor the mouse: go back to the table's
    // current row now and try the move the way the keys do it.
    const int row = current.row();
    const int column = current.column();
    syncToTable(column);
    QMetaObject::invokeMethod(
        this, [this, row, column] { moveToCell(row, column); }, Qt::QueuedConnection);
}

bool DBGrid::moveToCell(int row, int column)
{
    if (!isActive())
        return false;
    try {
        commitEditor();
        if (row != m_dataSource->table()->currentRow())
            m_dataSource->moveTo(row);
        syncToTable(column);
    } catch (const std::runtime_error &e) {
        refuse(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void DBGrid::moveToRow(int row)
{
    const int column = currentIndex().column();
    m_dataSource->moveTo(row);
    syncToTable(column);
}

void DBGrid::appendRow()
{
    const int column = currentIndex().column();
    // A new row that is still untouched is not followed by another one.
    if (m_dataSource->state() == ListTable::State::Insert && !m_dataSource->isModified()) {
        syncToTable(column);
        return;
    }
    m_dataSource->append();
    syncToTable(column);
}

void DBGrid::nextCell()
{
    const int row = m_dataSource->table()->currentRow();
    const int column = currentIndex().column();
    if (column + 1 < m_model->columnCount()) {
        syncToTable(column + 1);
    } else if (row + 1 < m_model->rowCount()) {
        m_dataSource->moveTo(row + 1);
        syncToTable(0);
    } else {
        if (m_dataSource->state() == ListTable::State::Insert && !m_dataSource->isModified()) {
            syncToTable(0);
            return;
        }
        m_dataSource->append();
        syncToTable(0);
    }
}

void DBGrid::priorCell()
{
    const int row = m_dataSource->table()->currentRow();
    const int column = currentIndex().column();
    if (column > 0) {
        syncToTable(column - 1);
    } else if (row > 0) {
        m_dataSource->moveTo(row - 1);
        syncToTable(m_model->columnCount() - 1);
    }
}

bool DBGrid::isGridKey(const QKeyEvent *event) const
{
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return !(mods & (Qt::ControlModifier | Qt::AltModifier));
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return mods == Qt::NoModifier;
    case Qt::Key_Insert:
        return mods == Qt::NoModifier;
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
        return mods == Qt::ControlModifier;
    default:
        return false;
    }
}

bool DBGrid::handleKey(QKeyEvent *event)
{
    if (!isActive() || m_model->columnCount() == 0)
        return false;
    ListTable *table = m_dataSource->table();
    const bool empty = m_model->rowCount() == 0;
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    try {
        if (!isGridKey(event)) {
            // Typing into an empty grid starts its first row; the key then opens the editor.
            const QString text = event->text();
            const Field *field = m_model->field(qMax(0, currentIndex().column()));
            if (empty && !text.isEmpty() && text.at(0).isPrint() && m_dataSource->autoEdit() &&
                !(mods & (Qt::ControlModifier | Qt::AltModifier)) && field && !field->readOnly &&
                !field->isCalculated()) {
                m_dataSource->append();
                syncToTable(qMax(0, currentIndex().column()));
            }
            return false;
        }
        switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            commitEditor();
            const bool back = event->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
            if (empty)
                m_dataSource->append();
            else if (back)
                priorCell();
            else
                nextCell();
            if (empty)
                syncToTable(0);
            return true;
        }
        case Qt::Key_Down:
            commitEditor();
            if (empty || table->currentRow() + 1 >= m_model->rowCount())
                appendRow();
            else
                moveToRow(table->currentRow() + 1);
            return true;
        case Qt::Key_Up:
            commitEditor();
            if (table->currentRow() > 0)
                moveToRow(table->currentRow() - 1);
            else if (m_dataSource->state() == ListTable::State::Insert)
                m_dataSource->checkBrowseMode();
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            commitEditor();
            const QModelIndex target = moveCursor(
                event->key() == Qt::Key_PageUp ? MovePageUp : MovePageDown, Qt::NoModifier);
            if (target.isValid())
                moveToRow(target.row());
            return true;
        }
        case Qt::Key_Home:
        case Qt::Key_End: {
            commitEditor();
            const int column = currentIndex().column();
            if (event->key() == Qt::Key_Home)
                m_dataSource->first();
            else
                m_dataSource->last();
            syncToTable(column);
            return true;
        }
        case Qt::Key_Insert:
            commitEditor();
            m_dataSource->insert();
            syncToTable();
            return true;
        case Qt::Key_Delete:
            if (empty)
                return true;
            if (DataSource::confirmDelete(this)) {
                discardEditor();
                m_dataSource->deleteCurrent();
                syncToTable();
            }
            return true;
        case Qt::Key_Escape:
            if (!activeEditor() && !m_dataSource->isEditing())
                return false;
            discardEditor();
            m_dataSource->cancel();
            syncToTable();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Without an open editor, Enter belongs to the window's default button.
            if (!activeEditor())
                return false;
            commitEditor();
            return true;
        default:
            return false;
        }
    } catch (const std::runtime_error &e) {
        refuse(QString::fromUtf8(e.what()));
        return true;
    }
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index != currentIndex() && isActive()) {
        if (!moveToCell(index.row(), index.column()))
            return;
    }
    QTableView::mousePressEvent(event);
}

bool DBGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor || !activeEditor())
        return QTableView::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isGridKey(key)) {
            handleKey(key);
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // The cell edit is written only when the user moves on to another control of the same
        // window; a message box or another window taking the focus leaves it open.
        QWidget *focus = QApplication::focusWidget();
        const bool movedOn = focus && focus != this && !isAncestorOf(focus) &&
                             focus->window() == window() && window()->isVisible();
        if (movedOn) {
            try {
                commitEditor();
            } catch (const std::runtime_error &e) {
                refuse(QString::fromUtf8(e.what()));
            }
        }
        return true;
    }
    return false;
}

void DBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // A shorter grid (the trace view shown, the window made smaller) must not hide the row the
    // user is on, after a download the last one.
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

void DBGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0)
        alignTopRow();
}

void DBGrid::updateGeometries()
{
    QTableView::updateGeometries();
    alignTopRow();
}

void DBGrid::alignTopRow()
{
    // At the end of the rows Qt pushes the last row against the bottom edge, which cuts the top
    // row in half; the rows are kept flush with the top instead, the spare space at the bottom.
    // The scroll range leaves room for that: from its last value on, every row fits whole.
    if (verticalScrollMode() != ScrollPerItem)
        return;
    QHeaderView *rows = verticalHeader();
    const int top = verticalScrollBar()->value();
    if (top < 0 || top >= rows->count() || rows->offset() == rows->sectionPosition(top))
        return;
    rows->setOffsetToSectionPosition(top);
    viewport()->update();
}

DataSource *DBGrid::dataSource() const
{
    return m_dataSource;
}
