/*
 * Forwards the actions of bound widgets to one ListTable and passes the table's changes on as
 * signals. Actions that store, leave or reread the row first run updateRecord(), which lets the
 * registered committers write open cell edits into the row buffer, and then call the table. An
 * exception from a committer therefore stops the action before the table is asked to carry it out.
 * Without an open table the actions do nothing.
 */
#include "DataSource.h"

#include <QMessageBox>
#include <QPushButton>

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::~DataSource() = default;

void DataSource::setTable(ListTable *table)
{
    // Also covers unbinding after the table was destroyed: m_table is null by then and the
    // destroyed handler has already told the listeners.
    if (table == m_table)
        return;
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_table = table;
    if (table) {
        auto changed = [this] {
            emit dataSetChanged();
        };
        m_connections = {
            connect(table, &ListTable::stateChanged, this, &DataSource::onStateChanged),
            connect(table, &ListTable::currentRowChanged, this, changed),
            connect(table, &ListTable::rowsReset, this, changed),
            connect(table, &ListTable::rowInserted, this, changed),
            connect(table, &ListTable::rowRemoved, this, changed),
            connect(table, &QObject::destroyed, this,
                    [this] {
                        // The QPointer is already null when destroyed() is emitted, so listeners
                        // that call isActive() from these signals get false.
                        m_connections.clear();
                        emit tableChanged();
                        emit dataSetChanged();
                    }),
        };
    }
    emit tableChanged();
    emit dataSetChanged();
}

void DataSource::onStateChanged(ListTable::State state)
{
    emit stateChanged(state);
    emit dataSetChanged();
}

bool DataSource::isActive() const
{
    return m_table && m_table->isOpen();
}

ListTable::State DataSource::state() const
{
    return m_table ? m_table->state() : ListTable::State::Inactive;
}

bool DataSource::isEditing() const
{
    const ListTable::State s = state();
    return s == ListTable::State::Edit || s == ListTable::State::Insert;
}

bool DataSource::isModified() const
{
    return m_table && m_table->isModified();
}

void DataSource::addEditCommitter(QObject *owner, std::function<void()> commit)
{
    m_committers.emplace_back(owner, std::move(commit));
}

void DataSource::updateRecord()
{
    // Owners may vanish without unregistering, so dead entries are removed here. The loop runs
    // over a copy, because a committer could register another and invalidate the iterators, and it
    // checks each owner again in case an earlier commit destroyed it.
    std::erase_if(m_committers, [](const auto &c) { return c.first.isNull(); });
    const auto committers = m_committers;
    for (const auto &c : committers) {
        if (c.first)
            c.second();
    }
}

void DataSource::edit()
{
    // Editing an empty table means adding its first row; the table does that itself.
    if (isActive())
        m_table->edit();
}

void DataSource::setFieldValue(int fieldIndex, const QString &value)
{
    if (!isActive())
        return;
    // With auto-edit off, a value for a row that is not in editing is dropped without an error.
    if (!isEditing() && !m_autoEdit)
        return;
    m_table->setValue(fieldIndex, value);
}

void DataSource::post()
{
    if (!isActive())
        return;
    updateRecord();
    m_table->post();
}

void DataSource::cancel()
{
    // No updateRecord() here: the edit is being given up, and committing the open cell first could
    // raise a refusal.
    if (isActive())
        m_table->cancel();
}

// Every move below first writes an open cell edit into the row buffer; the table then leaves the
// row itself, storing or dropping it.

void DataSource::checkBrowseMode()
{
    if (!isActive())
        return;
    updateRecord();
    m_table->checkBrowseMode();
}

void DataSource::moveTo(int row)
{
    if (!isActive())
        return;
    updateRecord();
    m_table->moveTo(row);
}

void DataSource::first()
{
    if (!isActive())
        return;
    updateRecord();
    m_table->first();
}

void DataSource::prior()
{
    // The target is worked out before moveTo() commits the cell edit. On row 0 it is -1; the range
    // is left to the table.
    if (isActive())
        moveTo(m_table->currentRow() - 1);
}

void DataSource::next()
{
    if (isActive())
        moveTo(m_table->currentRow() + 1);
}

void DataSource::last()
{
    if (!isActive())
        return;
    updateRecord();
    m_table->last();
}

void DataSource::insert()
{
    if (!isActive())
        return;
    updateRecord();
    m_table->insert();
}

void DataSource::append()
{
    if (!isActive())
        return;
    updateRecord();
    m_table->append();
}

void DataSource::deleteCurrent()
{
    // A pending edit is dropped, not stored; a new row not yet in the file is only dropped.
    if (isActive())
        m_table->deleteCurrent();
}

void DataSource::refresh()
{
    if (!isActive())
        return;
    updateRecord();
    m_table->refresh();
}

bool DataSource::confirmDelete(QWidget *parent)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Bestätigung"),
                    QStringLiteral("Datensatz löschen?"), QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setObjectName(QStringLiteral("DeleteQuestion"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nein"));
    box.setDefaultButton(QMessageBox::Yes);
    // Closing the box with Escape gives No, so nothing but Yes returns true. Enter presses Yes,
    // the default button.
    return box.exec() == QMessageBox::Yes;
}
