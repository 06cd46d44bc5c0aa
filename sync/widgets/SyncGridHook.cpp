/*
 * Runs a sync in two halves around an asynchronous reading. syncWithPhone() checks the table,
 * readies the window, keeps the table's rows in m_tableRows and starts the reading; its finished
 * signal leads to readingFinished(), which plans, asks, stores and then either uploads or records
 * the lists as equal. A cancel, a hidden window or the hook's end goes through stop(), which drops
 * the kept rows.
 */
#include "SyncGridHook.h"

#include "SyncDialog.h"
#include "compare/ComparisonReport.h"
#include "compare/widgets/PhoneReading.h"
#include "link/DownloadSession.h"
#include "shell/Application.h"
#include "storage/BackupHistory.h"
#include "storage/ListFields.h"
#include "storage/ListTable.h"
#include "sync/SyncAncestor.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMenu>
#include <QMessageBox>

// The port is taken from m_link because link has been moved from by then; this relies on m_link
// being declared before m_reading.
SyncGridHook::SyncGridHook(QAbstractItemView *grid, Link link, QMenu *menu)
    : QObject(grid), m_grid(grid), m_link(std::move(link)),
      m_reading(new PhoneReading(grid, m_link.port, this))
{
    setObjectName(QStringLiteral("SyncGridHook"));
    connect(m_reading, &PhoneReading::finished, this, &SyncGridHook::readingFinished);
    connect(m_reading, &PhoneReading::canceled, this, &SyncGridHook::stop);
    QAction *sync = menu->addAction(QStringLiteral("Mit Telefon &abgleichen..."), this,
                                    &SyncGridHook::syncWithPhone);
    sync->setObjectName(QStringLiteral("ActionAbgleichen"));
    // Hiding the window closes its port: the reply would never come.
    grid->window()->installEventFilter(this);
}

bool SyncGridHook::isBusy() const
{
    return m_reading->isReading();
}

SyncGridHook::~SyncGridHook()
{
    stop();
}

bool SyncGridHook::eventFilter(QObject *watched, QEvent *event)
{
    // A spontaneous hide comes from the window system, as when the window is minimized, and does
    // not end the reading.
    if (watched == m_grid->window() && event->type() == QEvent::Hide && !event->spontaneous())
        stop();
    return false;
}

void SyncGridHook::syncWithPhone()
{
    if (isBusy())
        return;
    if (!m_link.table->isOpen()) {
        showError(QStringLiteral("Die Tabelle ist nicht geöffnet; es gibt nichts abzugleichen."));
        return;
    }
    // prepare() comes before the rows are taken, so they show the table as it is once the window
    // is ready.
    if (!m_link.prepare())
        return;
    m_tableRows = ListComparison::tableRows(*m_link.table, m_link.kind);
    m_reading->showProgress(SyncDialog::title(), QString());
    if (!m_reading->start(m_link.kind, *m_link.table)) {
        stop();
        showError(QStringLiteral("Die Schnittstelle hat die Anfrage nicht angenommen; es wurde "
                                 "nichts abgeglichen."));
    }
}

// Everything needed from the session is copied before stop() ends the reading. Up to the accepted
// dialog, each return leaves the table and the phone as they were.
void SyncGridHook::readingFinished()
{
    const DownloadSession &session = *m_reading->session();
    const qint64 received = session.receivedBytes();
    const int quietSeconds = session.quietMs() / 1000;
    const QList<ListComparison::Row> phone = session.entries();
    // Moved out of the member first, since stop() clears m_tableRows.
    const QList<ListComparison::Row> tableRows = std::exchange(m_tableRows, {});
    stop();
    // This counts bytes, not entries: a reply that holds no entry still goes on to the plan, as an
    // empty phone list.
    if (received == 0) {
        showError(QStringLiteral("Der Adapter hat nach der Anfrage %1 s lang nichts gesendet; es "
                                 "wurde nichts abgeglichen.")
                      .arg(quietSeconds));
        return;
    }

    const SyncAncestor ancestorFile(m_link.table->filePath());
    std::optional<SyncAncestor::State> ancestor;
    try {
        ancestor = ancestorFile.read();
    } catch (const std::exception &error) {
        showError(QString::fromUtf8(error.what()));
        return;
    }
    // Without an ancestor the plan gets no rows to compare against, and the dialog an invalid
    // time.
    const SyncMerge::Plan plan =
        SyncMerge::plan(m_link.kind, ancestor ? std::optional(ancestor->rows) : std::nullopt, phone,
                        tableRows, ancestor && ancestor->unsure);
    SyncDialog dialog(plan, ancestor ? ancestor->taken : QDateTime(), m_grid->window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QList<ListComparison::Row> merged = plan.merged(dialog.choices());
    // The table is backed up and rewritten only if the merge changes it; a failed write ends the
    // sync before anything is sent.
    if (!ListComparison::compare(m_link.kind, merged, tableRows).same() && !storeMerged(merged))
        return;
    // Read again, so the phone is compared with what the table really holds now. If only the phone
    // gained an entry, the table is written and the upload skipped; if only the table gained one,
    // it is the other way round.
    const QList<ListComparison::Row> stored = ListComparison::tableRows(*m_link.table, m_link.kind);
    if (!ListComparison::compare(m_link.kind, stored, phone).same()) {
        m_link.uploadAndCheck();
        return;
    }
    // Nothing to send: the phone already holds the list.
    try {
        // Both sides agree, so this list becomes the ancestor that the next sync reads.
        ancestorFile.keep(phone, uint8_t(m_link.table->languageDriver()));
    } catch (const std::exception &error) {
        showError(QString::fromUtf8(error.what()));
        return;
    }
    QMessageBox::information(m_grid->window(), SyncDialog::title(),
                             QStringLiteral("Telefon und Tabelle stimmen überein: %1 %2.")
                                 .arg(stored.size())
                                 .arg(ComparisonReport::entryWord(stored.size())));
}

bool SyncGridHook::storeMerged(const QList<ListComparison::Row> &merged)
{
    ListTable &table = *m_link.table;
    const int name = table.fieldIndex(ListFields::kName);
    const int telefon = table.fieldIndex(ListFields::kTelefon);
    QList<QStringList> rows;
    rows.reserve(merged.size());
    for (const ListComparison::Row &row : merged) {
        // Each row is as wide as the table; fields other than the two set here are passed as empty
        // strings.
        QStringList values(table.fieldCount());
        values[name] = row.key;
        values[telefon] = row.value;
        rows.append(values);
    }
    try {
        // The copy comes first and in the same try, so if it fails, the table is not touched.
        BackupHistory(table.filePath()).save(m_link.keep());
        table.replaceRows(rows);
    } catch (const std::exception &error) {
        showError(QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

// Also called when no reading is running, by the destructor or when an idle window is hidden.
void SyncGridHook::stop()
{
    m_tableRows.clear();
    m_reading->stop();
}

void SyncGridHook::showError(const QString &text) const
{
    Application::showError(text, m_grid->window());
}
