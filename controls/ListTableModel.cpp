#include "ListTableModel.h"

#include "DataSource.h"
#include "storage/EditMask.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <stdexcept>

namespace {

constexpr int kIndicatorSize = 10;

enum class Indicator { Browse, Edit, Insert };

QIcon indicatorIcon(Indicator kind)
{
    QPixmap pixmap(kIndicatorSize, kIndicatorSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::black);
    switch (kind) {
    case Indicator::Browse: {
        QPainterPath path;
        path.moveTo(2, 1);
        path.lineTo(8, 5);
        path.lineTo(2, 9);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Indicator::Edit: // a text cursor
        p.drawLine(QPointF(5, 1), QPointF(5, 9));
        p.drawLine(QPointF(3, 1), QPointF(7, 1));
        p.drawLine(QPointF(3, 9), QPointF(7, 9));
        break;
    case Indicator::Insert: // an asterisk
        p.drawLine(QPointF(5, 1), QPointF(5, 9));
        p.drawLine(QPointF(1.5, 3), QPointF(8.5, 7));
        p.drawLine(QPointF(1.5, 7), QPointF(8.5, 3));
        break;
    }
    return QIcon(pixmap);
}

} // namespace

ListTableModel::ListTableModel(DataSource *dataSource, QObject *parent)
    : QAbstractTableModel(parent), m_dataSource(dataSource),
      m_browseIcon(indicatorIcon(Indicator::Browse)), m_editIcon(indicatorIcon(Indicator::Edit)),
      m_insertIcon(indicatorIcon(Indicator::Insert))
{
    m_scanTimer.setSingleShot(true);
    m_scanTimer.setInterval(0);
    connect(&m_scanTimer, &QTimer::timeout, this, &ListTableModel::scanAhead);
    if (dataSource)
        connect(dataSource, &DataSource::tableChanged, this, &ListTableModel::rebind);
    rebind();
}

ListTable *ListTableModel::table() const
{
    return m_table;
}

void ListTableModel::rebind()
{
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_table = m_dataSource ? m_dataSource->table() : nullptr;
    if (m_table) {
        m_connections = {
            connect(m_table, &ListTable::rowsReset, this, &ListTableModel::reset),
            connect(m_table, &ListTable::rowInserted, this, &ListTableModel::onRowInserted),
            connect(m_table, &ListTable::rowRemoved, this, &ListTableModel::onRowRemoved),
            connect(m_table, &ListTable::rowChanged, this, &ListTableModel::onRowChanged),
            connect(m_table, &ListTable::currentRowChanged, this,
                    &ListTableModel::onCurrentRowChanged),
            connect(m_table, &ListTable::stateChanged, this, &ListTableModel::onStateChanged),
        };
    }
    reset();
}

void ListTableModel::reset()
{
    beginResetModel();
    m_columns.clear();
    m_rowCount = 0;
    m_indicatorRow = -1;
    if (m_table) {
        for (int i = 0; i < m_table->fieldCount(); ++i) {
            if (m_table->field(i).visible)
                m_columns.append(i);
        }
        if (m_table->isOpen()) {
            // Counting the rows exactly would scan every deletion flag of the file before the
            // first screen is drawn. The header's count serves until the scan, run in small steps
            // while the event loop is idle, has found the deleted records.
            m_rowCount = m_table->estimatedRowCount();
            m_indicatorRow = m_table->currentRow();
        }
    }
    endResetModel();
    if (m_table && !m_table->isRowCountKnown())
        m_scanTimer.start();
    else
        m_scanTimer.stop();
}

void ListTableModel::scanAhead()
{
    if (!m_table)
        return;
    const bool more = m_table->scanAhead();
    trimRows();
    if (more)
        m_scanTimer.start();
}

void ListTableModel::trimRows()
{
    // The estimate only falls, as the scan finds deleted records. The rows it loses are taken
    // from the end: every row before them reads its record afresh when it is drawn.
    if (!m_table || m_shiftFrom >= 0)
        return;
    const int count = m_table->estimatedRowCount();
    if (count >= m_rowCount)
        return;
    m_trimming = true;
    beginRemoveRows({}, count, m_rowCount - 1);
    m_trimming = false;
    m_rowCount = count;
    endRemoveRows();
    if (m_indicatorRow >= m_rowCount)
        m_indicatorRow = -1;
}

void ListTableModel::onRowInserted(int row)
{
    // Our own count lags the table's until the views have been told, as the model protocol asks.
    // A stored new row moves to the end as a removal followed by an insertion.
    if (!m_table || row < 0 || row > m_rowCount) {
        reset();
        return;
    }
    m_shiftFrom = row;
    m_shift = 1;
    beginInsertRows({}, row, row);
    m_shiftFrom = -1;
    ++m_rowCount;
    endInsertRows();
}

void ListTableModel::onRowRemoved(int row)
{
    if (!m_table || row < 0 || row >= m_rowCount) {
        reset();
        return;
    }
    m_shiftFrom = row;
    m_shift = -1;
    beginRemoveRows({}, row, row);
    m_shiftFrom = -1;
    --m_rowCount;
    endRemoveRows();
    if (m_indicatorRow >= m_rowCount)
        m_indicatorRow = -1;
}

void ListTableModel::onRowChanged(int row)
{
    if (row >= 0 && row < m_rowCount && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void ListTableModel::onCurrentRowChanged(int row)
{
    // The table moves after its row changes are told; a move to the last row has counted every
    // row, and what the count no longer holds goes at once.
    trimRows();
    const int old = m_indicatorRow;
    m_indicatorRow = row < m_rowCount ? row : -1;
    updateIndicator(old);
    updateIndicator(m_indicatorRow);
}

void ListTableModel::onStateChanged()
{
    updateIndicator(m_indicatorRow);
}

void ListTableModel::updateIndicator(int row)
{
    if (row >= 0 && row < m_rowCount)
        emit headerDataChanged(Qt::Vertical, row, row);
}

int ListTableModel::fieldIndex(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : -1;
}

int ListTableModel::columnForField(int fieldIndex) const
{
    return int(m_columns.indexOf(fieldIndex));
}

const Field *ListTableModel::field(int column) const
{
    const int f = fieldIndex(column);
    return f >= 0 && m_table ? &m_table->field(f) : nullptr;
}

int ListTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int ListTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int ListTableModel::tableRow(int modelRow) const
{
    if (m_shiftFrom < 0 || modelRow < m_shiftFrom)
        return modelRow;
    if (m_shift < 0 && modelRow == m_shiftFrom)
        return -1; // the removed row itself
    return modelRow + m_shift;
}

QVariant ListTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || !m_table || !m_table->isOpen())
        return {};
    if (role == Qt::AccessibleDescriptionRole) {
        // A screen reader reads a cell's text alone; this says where the cell is.
        const Field *fld = field(index.column());
        return QStringLiteral("Zeile %1, Spalte %2")
            .arg(QString::number(index.row() + 1), fld ? fld->displayName() : QString());
    }
    // The text a screen reader reads: as shown, without the blanks a mask pads it with.
    const bool spoken = role == Qt::AccessibleTextRole;
    if (role != Qt::DisplayRole && role != Qt::EditRole && !spoken)
        return {};
    const int f = fieldIndex(index.column());
    const int row = tableRow(index.row());
    if (f < 0 || row < 0)
        return {};
    QString value;
    try {
        value = m_table->value(row, f);
    } catch (const std::exception &) {
        // A row that cannot be read shows empty; painting must not fail.
        return {};
    }
    const Field &fld = m_table->field(f);
    if ((role == Qt::DisplayRole || spoken) && !fld.editMask.isEmpty())
        value = EditMask(fld.editMask).displayText(value);
    if (spoken) {
        while (value.endsWith(u' '))
            value.chop(1);
    }
    return value;
}

bool ListTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    m_lastError.clear();
    if (role != Qt::EditRole || !index.isValid() || !m_table ||
        !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The row buffer belongs to the current row only.
    if (index.row() != m_table->currentRow())
        return false;
    try {
        m_dataSource->setFieldValue(fieldIndex(index.column()), value.toString());
    } catch (const std::runtime_error &e) {
        // Views call this from inside their own machinery, where nothing may be thrown.
        m_lastError = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

Qt::ItemFlags ListTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const Field *fld = field(index.column());
    if (fld && !fld->readOnly && !fld->isCalculated() && m_table->isOpen())
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const Field *fld = field(section);
        if (fld && role == Qt::DisplayRole)
            return fld->displayName();
        return {};
    }
    if (role != Qt::DecorationRole || section != m_indicatorRow || !m_table)
        return {};
    switch (m_table->state()) {
    case ListTable::State::Edit:
        return m_editIcon;
    case ListTable::State::Insert:
        return m_insertIcon;
    case ListTable::State::Browse:
        return m_browseIcon;
    default:
        return {};
    }
}

DataSource *ListTableModel::dataSource() const
{
    return m_dataSource;
}
