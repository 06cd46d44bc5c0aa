#include "CompareGridHook.h"

#include "ComparisonDialog.h"
#include "controls/GridMenuKey.h"
#include "link/ComDrv32.h"
#include "link/DownloadSession.h"
#include "shell/Application.h"
#include "storage/ListTable.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>

CompareGridHook::CompareGridHook(QAbstractItemView *grid, Link link, QMenu *menu)
    : QObject(grid), m_grid(grid), m_link(std::move(link)), m_menu(menu)
{
    setObjectName(QStringLiteral("CompareGridHook"));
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
    stop();
}

bool CompareGridHook::eventFilter(QObject *watched, QEvent *event)
{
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
    if (isBusy())
        return;
    m_purpose = ComparisonReport::Purpose::Compare;
    if (!m_link.table->isOpen()) {
        showError(QStringLiteral("Die Tabelle ist nicht geöffnet; es gibt nichts zu vergleichen."));
        return;
    }
    if (!m_link.prepare())
        return;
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
    m_stage = Stage::Draining;
    showProgress(QStringLiteral("Die Liste wird ins Telefon gesendet ..."));
}

void CompareGridHook::uploadDrained()
{
    if (m_stage == Stage::Draining)
        startReading();
}

void CompareGridHook::startReading()
{
    TCommPortDriver *port = m_link.port;
    ListTable *table = m_link.table;
    m_session = new DownloadSession(
        m_link.kind, table->codec().toScreen,
        [port](QByteArrayView line) { return port->SendText(line); }, this);
    connect(port, &TCommPortDriver::ReceiveData, m_session.data(), &DownloadSession::receive);
    connect(m_session.data(), &DownloadSession::finished, this, &CompareGridHook::readingFinished);
    if (!m_session->start()) {
        stop();
        showError(QStringLiteral("Die Schnittstelle hat die Anfrage nicht angenommen; es wurde "
                                 "nichts verglichen."));
        return;
    }
    m_stage = Stage::Reading;
    showProgress(readingText());
    connect(port, &TCommPortDriver::ReceiveData, this, [this] {
        if (m_progress && m_session)
            m_progress->setLabelText(readingText());
    });
}

QString CompareGridHook::readingText() const
{
    const qint32 count = m_session ? m_session->entryCount() : 0;
    return QStringLiteral("Die Liste wird aus dem Telefon gelesen: %1 %2")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("Eintrag") : QStringLiteral("Einträge"));
}

void CompareGridHook::readingFinished()
{
    const qint64 received = m_session->receivedBytes();
    const int quietSeconds = m_session->quietMs() / 1000;
    const QList<DownloadSession::Entry> phone = m_session->entries();
    const ComparisonReport::Purpose purpose = m_purpose;
    const QList<ListComparison::Row> tableRows = std::exchange(m_tableRows, {});
    stop();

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
    m_stage = Stage::Idle;
    if (m_session) {
        disconnect(m_link.port, &TCommPortDriver::ReceiveData, this, nullptr);
        m_session->cancel();
        m_session->deleteLater();
        m_session = nullptr;
    }
    if (m_progress) {
        // Hidden, not closed: closing would report a cancel.
        disconnect(m_progress.data(), nullptr, this, nullptr);
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
}

void CompareGridHook::showProgress(const QString &text)
{
    if (!m_progress) {
        m_progress = new QProgressDialog(m_grid->window());
        m_progress->setObjectName(QStringLiteral("CompareProgress"));
        m_progress->setWindowTitle(ComparisonDialog::title(m_purpose));
        m_progress->setCancelButtonText(QStringLiteral("&Abbrechen"));
        m_progress->setRange(0, 0);
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_progress->setMinimumDuration(0);
        m_progress->setWindowModality(Qt::WindowModal);
        connect(m_progress.data(), &QProgressDialog::canceled, this, &CompareGridHook::stop);
    }
    m_progress->setLabelText(text);
    m_progress->show();
}

void CompareGridHook::showError(const QString &text) const
{
    Application::showError(text, m_grid->window());
}
