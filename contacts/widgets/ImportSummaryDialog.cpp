/*
 * Builds the modal question shown before an import: the plan's summary text on top, a table with
 * one line per plan entry below it, and the two buttons. The constructor copies what it shows out
 * of the plan into the widgets and changes nothing in the plan. confirm runs the dialog and turns
 * the button chosen into a bool, leaving the storing to its caller.
 */
#include "ImportSummaryDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ImportSummaryDialog::ImportSummaryDialog(const ImportPlan &plan, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportSummaryDialog"));
    setWindowTitle(QStringLiteral("Importieren"));
    setModal(true);
    resize(600, 460);

    // The same text the command line prints; wrapped, so that no line hides beyond the edge.
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("SummaryText"));
    m_text->setAccessibleName(QStringLiteral("Zusammenfassung"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Without this the text field would keep the Tab key, and the keyboard could not move on to
    // the table and the buttons.
    m_text->setTabChangesFocus(true);
    m_text->setPlainText(plan.summaryText());

    // The three columns match the Column enum, whose values 0 to 2 also fix the order of the
    // header labels below.
    m_rows = new QTableWidget(int(plan.entries.size()), 3, this);
    m_rows->setObjectName(QStringLiteral("TableZeilen"));
    m_rows->setAccessibleName(QStringLiteral("Zeilen des Imports"));
    m_rows->setAccessibleDescription(
        QStringLiteral("Name und Rufnummer, wie sie gespeichert werden, und was mit der Zeile "
                       "geschieht"));
    m_rows->setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Rufnummer"), QStringLiteral("Ergebnis")});
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rows->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table instead of stepping from cell to cell; the arrow keys still move
    // between rows.
    m_rows->setTabKeyNavigation(false);
    m_rows->setWordWrap(false);
    m_rows->verticalHeader()->setVisible(false);
    // Table rows follow the order of the plan's entries, skipped ones included. Sorting stays off,
    // since a sorted table could move a row while its cells are still being set.
    for (int row = 0; row < plan.entries.size(); ++row) {
        const ImportPlan::Entry &entry = plan.entries.at(row);
        // A skipped row may have no stored form yet: the file's own text says which it is.
        const QString name = entry.name.isEmpty() ? entry.source.name : entry.name;
        const QString number = entry.number.isEmpty() ? entry.source.number : entry.number;
        m_rows->setItem(row, kNameColumn, new QTableWidgetItem(name));
        m_rows->setItem(row, kNumberColumn, new QTableWidgetItem(number));
        m_rows->setItem(row, kOutcomeColumn, new QTableWidgetItem(entry.outcomeText()));
    }
    // Needs the filled cells, as the widths are measured from their contents; the last column then
    // takes the width left over.
    m_rows->resizeColumnsToContents();
    m_rows->horizontalHeader()->setStretchLastSection(true);

    auto *buttons = new QDialogButtonBox(this);
    m_apply = buttons->addButton(QStringLiteral("Ü&bernehmen"), QDialogButtonBox::AcceptRole);
    m_apply->setObjectName(QStringLiteral("ButtonUebernehmen"));
    m_cancel = buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("ButtonAbbrechen"));
    // With nothing to add there is nothing to take over; the summary still says why.
    m_apply->setEnabled(plan.addedCount() > 0);
    (plan.addedCount() > 0 ? m_apply : m_cancel)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    // The stretch factors give the table about twice the extra height of the summary when the
    // dialog grows.
    layout->addWidget(m_text, 1);
    layout->addWidget(m_rows, 2);
    layout->addWidget(buttons);
}

// The call blocks until the dialog closes. Escape or the window's close button counts as a
// rejection and gives false, just like "Abbrechen".
bool ImportSummaryDialog::confirm(const ImportPlan &plan, QWidget *parent)
{
    ImportSummaryDialog dialog(plan, parent);
    return dialog.exec() == QDialog::Accepted;
}
