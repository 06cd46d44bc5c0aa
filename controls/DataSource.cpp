#include "DataSource.h"

#include <QMessageBox>
#include <QPushButton>

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::~DataSource() = default;

void DataSource::setTable(ListTable *table)
{
    if (table == m_table)
        return;
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_table = table;
    m_modified = false;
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
    if (state != ListTable::State::Edit && state != ListTable::State::Insert)
        m_modified = false;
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
    return isEditing() && m_modified;
}

void DataSource::addEditCommitter(QObject *owner, std::function<void()> commit)
{
    m_committers.emplace_back(owner, std::move(commit));
}

void DataSource::updateRecord()
{
    std::erase_if(m_committers, [](const auto &c) { return c.first.isNull(); });
    const auto committers = m_committers;
    for (const auto &c : committers) {
        if (c.first)
            c.second();
    }
}

void DataSource::edit()
{
    if (isActive() && state() == ListTable::State::Browse) {
        // Editing an empty table means adding its first row.
        if (m_table->rowCount() == 0)
            m_table->append();
        else
            m_table->edit();
    }
}

void DataSource::setFieldValue(int fieldIndex, const QString &value)
{
    if (!isActive())
        return;
    if (!isEditing()) {
        if (!m_autoEdit)
            return;
        edit();
    }
    m_table->setValue(fieldIndex, value);
    m_modified = true;
}

void DataSource::post()
{
    if (!isActive())
        return;
    updateRecord();
    if (isEditing())
        m_table->post();
}

void DataSource::cancel()
{
    if (isActive() && isEditing())
        m_table->cancel();
}

void DataSource::checkBrowseMode()
{
    if (!isActive())
        return;
    updateRecord();
    if (!isEditing())
        return;
    if (m_modified)
        m_table->post();
    else
        m_table->cancel();
}

void DataSource::moveTo(int row)
{
    if (!isActive())
        return;
    // Storing or dropping a new row takes it out of its place, which shifts the rows behind it.
    const bool inserting = state() == ListTable::State::Insert;
    const int from = m_table->currentRow();
    checkBrowseMode();
    if (inserting && from >= 0 && row > from)
        --row;
    if (m_table->rowCount() > 0)
        m_table->setCurrentRow(qBound(0, row, m_table->rowCount() - 1));
}

void DataSource::first()
{
    if (!isActive())
        return;
    checkBrowseMode();
    m_table->first();
}

void DataSource::prior()
{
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
    checkBrowseMode();
    m_table->last();
}

void DataSource::insert()
{
    if (!isActive())
        return;
    checkBrowseMode();
    m_table->insert();
}

void DataSource::append()
{
    if (!isActive())
        return;
    checkBrowseMode();
    m_table->append();
}

void DataSource::deleteCurrent()
{
    if (!isActive())
        return;
    // A new row is not in the file yet: deleting it drops it.
    if (state() == ListTable::State::Insert) {
        m_table->cancel();
        return;
    }
    if (state() == ListTable::State::Edit)
        m_table->cancel();
    if (m_table->rowCount() > 0)
        m_table->deleteCurrent();
}

void DataSource::refresh()
{
    if (!isActive())
        return;
    checkBrowseMode();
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
    return box.exec() == QMessageBox::Yes;
}
