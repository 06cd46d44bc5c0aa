/*
 * Builds the whole result view in the constructor from a finished comparison and never changes it
 * afterwards. The texts come from ComparisonReport and the rows from the result's three lists,
 * which become three groups in one tree. present() is the way in for callers and blocks until the
 * dialog is closed; title() works without a dialog, so that progress and message windows can carry
 * the same caption.
 */
#include "ComparisonDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order is that of the header labels and of the text lists given to the items below; a column
// moved in one place has to move in all of them.
enum Column { kRowColumn, kTableColumn, kPhoneColumn };

// Adds a heading even for a count of 0, so an empty group stays visible as such. The tree owns the
// returned item, and the caller hangs the rows under it.
QTreeWidgetItem *addGroup(QTreeWidget *tree, ComparisonReport::Group group, qsizetype count)
{
    auto *item = new QTreeWidgetItem(tree, {ComparisonReport::groupTitle(group, count)});
    // Works only on an item that is already in a tree, which is why the tree is passed to the
    // item's constructor.
    item->setFirstColumnSpanned(true);
    QFont bold = item->font(kRowColumn);
    bold.setBold(true);
    item->setFont(kRowColumn, bold);
    return item;
}

} // namespace

QString ComparisonDialog::title(ComparisonReport::Purpose purpose)
{
    return purpose == ComparisonReport::Purpose::ReadBack
               ? QStringLiteral("Hochladen und prüfen")
               : QStringLiteral("Mit Telefon vergleichen");
}

ComparisonDialog::ComparisonDialog(const ListComparison::Result &result,
                                   ComparisonReport::Purpose purpose, QWidget *parent)
    : QDialog(parent)
{
    using Group = ComparisonReport::Group;
    setObjectName(QStringLiteral("ComparisonDialog"));
    setWindowTitle(title(purpose));
    setModal(true);
    resize(560, 400);

    m_headline = new QLabel(ComparisonReport::headline(result, purpose), this);
    m_headline->setObjectName(QStringLiteral("LabelErgebnis"));
    m_headline->setWordWrap(true);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeUnterschiede"));
    m_tree->setAccessibleName(QStringLiteral("Unterschiede"));
    m_tree->setAccessibleDescription(
        QStringLiteral("Zeilen nur im Telefon, nur in der Tabelle und in beiden verschieden"));
    m_tree->setHeaderLabels(
        {QStringLiteral("Zeile"), QStringLiteral("Tabelle"), QStringLiteral("Telefon")});
    m_tree->setRootIsDecorated(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);

    QTreeWidgetItem *onlyPhone = addGroup(m_tree, Group::OnlyPhone, result.onlyPhone.size());
    // A row known only to the phone has no table row, so its number and table cells stay empty.
    // The items are owned by their group, which is why the pointers are not kept.
    for (const ListComparison::Row &row : result.onlyPhone)
        new QTreeWidgetItem(onlyPhone, {QString(), QString(), ComparisonReport::entryText(row)});
    QTreeWidgetItem *onlyTable = addGroup(m_tree, Group::OnlyTable, result.onlyTable.size());
    // Row numbers count from 0 in the result and from 1 on the screen: row 0 is shown as 1.
    for (const ListComparison::TableRow &row : result.onlyTable)
        new QTreeWidgetItem(onlyTable, {QString::number(row.row + 1),
                                        ComparisonReport::entryText(row.entry), QString()});
    QTreeWidgetItem *differing = addGroup(m_tree, Group::Differing, result.differing.size());
    for (const ListComparison::Pair &pair : result.differing)
        new QTreeWidgetItem(differing,
                            {QString::number(pair.row + 1), ComparisonReport::entryText(pair.table),
                             ComparisonReport::entryText(pair.phone)});
    // Has to follow the filling, as it opens the items present at the time of the call.
    m_tree->expandAll();
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close =
        buttons->addButton(QStringLiteral("&Schließen"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("ButtonSchliessen"));
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_headline);
    layout->addWidget(m_tree);
    layout->addWidget(buttons);
}

void ComparisonDialog::present(const ListComparison::Result &result,
                               ComparisonReport::Purpose purpose, QWidget *parent)
{
    ComparisonDialog dialog(result, purpose, parent);
    // Runs its own event loop until the dialog closes, so the dialog can live on the stack and the
    // result need only last for this call.
    dialog.exec();
}
