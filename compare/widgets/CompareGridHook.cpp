/*
 * Drives one exchange at a time from the grid's menu to the shown result. Both menu actions take a
 * snapshot of the table in m_tableRows and end up in startReading(), the upload by way of Draining
 * and uploadDrained(), the plain comparison directly. PhoneReading then reports back to
 * readingFinished(), which compares the snapshot with the phone's entries. m_stage decides what
 * may start, and each way out passes through stop(), which makes the hook idle again.
 */
#include "CompareGridHook.h"

#include "ComparisonDialog.h"
#include "PhoneReading.h"
#include "controls/GridMenuKey.h"
#include "link/DownloadSession.h"
#include "shell/Application.h"
#include "storage/ListTable.h"
#include "sync/SyncAncestor.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>

// Members are initialised in the order the class declares them, so m_link has to stay declared
// before m_reading, which takes its port from it.
CompareGridHook::CompareGridHook(QAbstractItemView *grid, Link link, QMenu *menu)
    : QObject(grid), m_grid(grid), m_link(std::move(link)), m_menu(menu),
      m_reading(new PhoneReading(grid, m_link.port, this))
{
    setObjectName(QStringLiteral("CompareGridHook"));
    connect(m_reading, &PhoneReading::finished, this, &CompareGridHook::readingFinished);
    connect(m_reading, &PhoneReading::canceled, this, &CompareGridHook::stop);
    if (!m_menu) {
        m_menu = new QMenu(grid);
        m_menu->setObjectName(QStringLiteral("CompareMenu"));
        m_ownMenu = true;
        grid->viewport()->installEventFilter(this);
        // The menu key and Shift+F10 reach the grid itself, not its viewport.
        grid->installEventFilter(this);
    } else {
        m_menu->addSeparator();
    }
    QAction *compare = m_menu->addAction(QStringLiteral("Mit Telefon &vergleichen"), this,
                                         &CompareGridHook::compareWithPhone);
    compare->setObjectName(QStringLiteral("ActionVergleichen"));
    QAction *check = m_menu->addAction(QStringLiteral("Hochladen und &prüfen"), this,
                                       &CompareGridHook::uploadAndCheck);
    check->setObjectName(QStringLiteral("ActionHochladenPruefen"));
    // Hiding the window closes its port: whatever the hook waits for would never come.
    grid->window()->installEventFilter(this);
}

CompareGridHook::~CompareGridHook()
{
    // m_reading is a child object and is deleted only after this body has run, so it can still be
    // used here.
    stop();
}

bool CompareGridHook::eventFilter(QObject *watched, QEvent *event)
{
    // A spontaneous hide comes from the window system, for instance on minimising, and leaves the
    // exchange running. The event is passed on in either case, as the window has to handle its own
    // hiding.
    if (watched == m_grid->window() && event->type() == QEvent::Hide && !event->spontaneous()) {
        stop();
        return false;
    }
    if (m_ownMenu && watched == m_grid->viewport() && event->type() == QEvent::ContextMenu) {
        m_menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    if (m_ownMenu && watched == m_grid && GridMenuKey::matches(event)) {
        m_menu->popup(GridMenuKey::position(m_grid));
        return true;
    }
    return false;
}

void CompareGridHook::compareWithPhone()
{
    // A second call during an exchange is dropped without a message; it would otherwise overwrite
    // the purpose and the rows the first one still needs.
    if (isBusy())
        return;
    m_purpose = ComparisonReport::Purpose::Compare;
    if (!m_link.table->isOpen()) {
        showError(QStringLiteral("Die Tabelle ist nicht geöffnet; es gibt nichts zu vergleichen."));
        return;
    }
    if (!m_link.prepare())
        return;
    // Taken after prepare(), which may end a running download, and before the request, so the
    // comparison works on the rows as they stood when the phone was asked.
    m_tableRows = ListComparison::tableRows(*m_link.table, m_link.kind);
    startReading();
}

void CompareGridHook::uploadAndCheck()
{
    if (isBusy())
        return;
    m_purpose = ComparisonReport::Purpose::ReadBack;
    if (!m_link.upload())
        return;
    // What was just sent: the upload stored a pending edit first.
    m_tableRows = m_link.table->isOpen() ? ListComparison::tableRows(*m_link.table, m_link.kind)
                                         : QList<ListComparison::Row>();
    // From here the hook counts as busy, although nothing is read yet: a request sent now would
    // mix with the upload still in the output queue.
    m_stage = Stage::Draining;
    m_reading->showProgress(ComparisonDialog::title(m_purpose),
                            QStringLiteral("Die Liste wird ins Telefon gesendet ..."));
}

void CompareGridHook::uploadDrained()
{
    // The window's plain uploads drain the queue too; in any stage but Draining the call has no
    // effect.
    if (m_stage == Stage::Draining)
        startReading();
}

void CompareGridHook::startReading()
{
    // The dialog has to be there before start(), which replaces the empty text with the running
    // count.
    m_reading->showProgress(ComparisonDialog::title(m_purpose), QString());
    if (!m_reading->start(m_link.kind, *m_link.table)) {
        // After an upload the stage is still Draining at this point, and without stop() the hook
        // would stay busy for good. It also removes the progress dialog before the message
        // appears.
        stop();
        showError(QStringLiteral("Die Schnittstelle hat die Anfrage nicht angenommen; es wurde "
                                 "nichts verglichen."));
        return;
    }
    m_stage = Stage::Reading;
}

void CompareGridHook::readingFinished()
{
    // Everything needed later is copied out before stop(), which drops the session and makes the
    // hook free for another exchange that may set m_purpose and m_tableRows anew. The quiet time
    // is cut to whole seconds: 2500 ms is shown as 2.
    const DownloadSession &session = *m_reading->session();
    const qint64 received = session.receivedBytes();
    const int quietSeconds = session.quietMs() / 1000;
    const QList<DownloadSession::Entry> phone = session.entries();
    const ComparisonReport::Purpose purpose = m_purpose;
    const QList<ListComparison::Row> tableRows = std::exchange(m_tableRows, {});
    stop();

    // Tests the bytes, not the entries: a reply without any entry is still an answer and goes on
    // to the comparison, where all table rows then count as missing on the phone.
    if (received == 0) {
        showError(purpose == ComparisonReport::Purpose::ReadBack
                      ? QStringLiteral("Der Adapter hat nach der Anfrage %1 s lang nichts "
                                       "gesendet: ob das Telefon die Liste gespeichert hat, ist "
                                       "nicht geprüft.")
                            .arg(quietSeconds)
                      : QStringLiteral("Der Adapter hat nach der Anfrage %1 s lang nichts "
                                       "gesendet; es wurde nichts verglichen.")
                            .arg(quietSeconds));
        return;
    }
    if (purpose == ComparisonReport::Purpose::ReadBack) {
        // What the phone now holds, for the next sync.
        try {
            SyncAncestor(m_link.table->filePath())
                .keep(phone, uint8_t(m_link.table->languageDriver()));
        } catch (const std::exception &error) {
            // A failure here is shown and the comparison goes on, since it needs only the lists in
            // memory. The exception must not leave this slot, as Qt does not carry exceptions
            // through its event loop.
            showError(QString::fromUtf8(error.what()));
        }
    }
    const ListComparison::Result result = ListComparison::compare(m_link.kind, tableRows, phone);
    QWidget *window = m_grid->window();
    if (result.same())
        QMessageBox::information(window, ComparisonDialog::title(purpose),
                                 ComparisonReport::headline(result, purpose));
    else
        ComparisonDialog::present(result, purpose, window);
}

void CompareGridHook::stop()
{
    // Harmless when idle. After "Abbrechen" the reading has already stopped itself, so only the
    // stage changes.
    m_stage = Stage::Idle;
    m_reading->stop();
}

void CompareGridHook::showError(const QString &text) const
{
    Application::showError(text, m_grid->window());
}
