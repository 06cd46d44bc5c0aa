/*
 * Puts contact import and export on an existing grid from outside, by event filters on the grid
 * and its viewport. The context menu and a dropped file both lead to importFile, which plans the
 * import, asks for confirmation, saves a copy of the table and only then applies the plan. Export
 * runs from the menu through a file dialog to exportFile. Exceptions derived from std::exception
 * end in a message box at these two methods, so the menu slots and the queued drop call need no
 * handling of their own.
 */
#include "ContactGridHook.h"

#include "ImportSummaryDialog.h"
#include "contacts/ContactExport.h"
#include "contacts/ContactImport.h"
#include "controls/GridMenuKey.h"
#include "shell/Application.h"
#include "storage/BackupHistory.h"
#include "storage/ListTable.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <stdexcept>

ContactGridHook::ContactGridHook(QAbstractItemView *grid, ListTable *table, Country country,
                                 Keep keep)
    : QObject(grid), m_grid(grid), m_table(table), m_country(std::move(country)),
      m_keep(std::move(keep))
{
    setObjectName(QStringLiteral("ContactGridHook"));
    m_menu = new QMenu(grid);
    m_menu->setObjectName(QStringLiteral("ContactMenu"));
    QAction *import =
        m_menu->addAction(QStringLiteral("&Importieren..."), this, &ContactGridHook::importChosen);
    import->setObjectName(QStringLiteral("ActionImportieren"));
    QAction *export_ =
        m_menu->addAction(QStringLiteral("&Exportieren..."), this, &ContactGridHook::exportChosen);
    export_->setObjectName(QStringLiteral("ActionExportieren"));
    // The view handles drops itself when it accepts them; the filter on the viewport answers
    // first and takes only files.
    grid->viewport()->setAcceptDrops(true);
    grid->viewport()->installEventFilter(this);
    // The menu key and Shift+F10 reach the grid itself, not its viewport.
    grid->installEventFilter(this);
}

// Gives a path only for exactly one local file whose format contactFormatForPath recognises. Two
// files, a web address or plain text give an empty string, which eventFilter reads as not its
// business. The cast needs a drag enter, drag move or drop event, since the first two derive from
// QDropEvent as well.
QString ContactGridHook::droppedFile(const QEvent *event)
{
    const QMimeData *mime = static_cast<const QDropEvent *>(event)->mimeData();
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    const QUrl url = mime->urls().constFirst();
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    return contactFormatForPath(path) ? path : QString();
}

bool ContactGridHook::eventFilter(QObject *watched, QEvent *event)
{
    // Tested before the viewport check below, which turns away whatever else arrives from the grid
    // itself.
    if (watched == m_grid && GridMenuKey::matches(event)) {
        m_menu->popup(GridMenuKey::position(m_grid));
        return true;
    }
    if (watched != m_grid->viewport())
        return false;
    switch (event->type()) {
    case QEvent::ContextMenu:
        m_menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // False hands the event on to the view's own handling. Moves are answered like the enter
        // event, because Qt delivers a drop only where the last move was accepted.
        if (droppedFile(event).isEmpty())
            return false;
        static_cast<QDropEvent *>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop: {
        const QString path = droppedFile(event);
        if (path.isEmpty())
            return false;
        static_cast<QDropEvent *>(event)->acceptProposedAction();
        // The drag source waits for the drop to return: the dialog opens once it has.
        QMetaObject::invokeMethod(
            this, [this, path] { importFile(path); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

// Returns 0 both when the user declines and when an exception is caught; only the latter shows a
// message.
int ContactGridHook::importFile(const QString &path)
{
    QWidget *window = m_grid->window();
    try {
        const auto format = contactFormatForPath(path);
        if (!format)
            throw std::runtime_error(
                QStringLiteral("Die Datei \"%1\" ist weder eine vCard- (.vcf) noch eine CSV-Datei "
                               "(.csv) noch ein FRITZ!Box-Telefonbuch (.xml).")
                    .arg(path)
                    .toStdString());
        // Planning, the question and the saving share one try block, so an exception from any of
        // them skips apply and the rows are not added.
        const ImportPlan plan = ContactImport::planFile(path, *format, *m_table, m_country());
        if (!ImportSummaryDialog::confirm(plan, window))
            return 0;
        // Without the copy nothing is stored: an import is a change that must be undoable.
        BackupHistory(m_table->filePath()).save(m_keep());
        ContactImport::apply(plan, *m_table);
        return plan.addedCount();
    } catch (const std::exception &e) {
        // Messages built here went through toStdString, which yields UTF-8, so fromUtf8 brings
        // umlauts in a path back intact.
        Application::showError(QString::fromUtf8(e.what()), window);
        return 0;
    }
}

void ContactGridHook::exportFile(const QString &path)
{
    try {
        const auto format = contactFormatForPath(path);
        // The CSV fallback serves callers that pass a path of unknown format; exportChosen adds an
        // extension to such a path first.
        ContactExport::exportNames(*m_table, path, format.value_or(ContactFormat::Csv),
                                   m_country());
    } catch (const std::exception &e) {
        Application::showError(QString::fromUtf8(e.what()), m_grid->window());
    }
}

void ContactGridHook::importChosen()
{
    const QString path = QFileDialog::getOpenFileName(
        m_grid->window(), QStringLiteral("Importieren"), QString(),
        QStringLiteral("Adressbücher (*.vcf *.csv *.txt *.xml);;vCard (*.vcf);;CSV (*.csv *.txt);;"
                       "FRITZ!Box-Telefonbuch (*.xml);;Alle Dateien (*)"));
    if (!path.isEmpty())
        importFile(path);
}

void ContactGridHook::exportChosen()
{
    // Receives the filter selected in the dialog, but a recognised extension wins over it: "liste"
    // under the CSV filter becomes "liste.csv", while "liste.vcf" under the same filter stays as
    // typed.
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        m_grid->window(), QStringLiteral("Exportieren"), QStringLiteral("namen.vcf"),
        QStringLiteral("vCard (*.vcf);;CSV (*.csv);;FRITZ!Box-Telefonbuch (*.xml)"), &filter);
    if (path.isEmpty())
        return;
    // A name typed without an extension takes the one of the chosen filter.
    if (!contactFormatForPath(path))
        path += filter.startsWith(QLatin1String("CSV"))     ? QStringLiteral(".csv")
                : filter.startsWith(QLatin1String("FRITZ")) ? QStringLiteral(".xml")
                                                            : QStringLiteral(".vcf");
    exportFile(path);
}
