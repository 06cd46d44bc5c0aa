/*
 * Holds one reading of the phone's list at a time: a DownloadSession fed from the port, and a
 * progress dialog beside it. showProgress() may come well before start(), and both objects then
 * last until stop(). The owner fetches the list through session() when finished() arrives and must
 * call stop() afterwards.
 */
#include "PhoneReading.h"

#include "compare/ComparisonReport.h"
#include "link/ComDrv32.h"
#include "link/DownloadSession.h"
#include "storage/ListTable.h"

#include <QProgressDialog>

PhoneReading::PhoneReading(QWidget *inWindow, TCommPortDriver *port, QObject *parent)
    : QObject(parent), m_inWindow(inWindow), m_port(port)
{}

PhoneReading::~PhoneReading()
{
    stop();
}

void PhoneReading::showProgress(const QString &title, const QString &text)
{
    // A second call keeps the dialog and changes only its texts, so waiting and reading share one
    // window.
    if (!m_progress) {
        m_progress = new QProgressDialog(m_inWindow->window());
        m_progress->setObjectName(QStringLiteral("PhoneReadingProgress"));
        m_progress->setCancelButtonText(QStringLiteral("&Abbrechen"));
        // An equal minimum and maximum show a busy bar, as the length of the list is not known
        // beforehand.
        m_progress->setRange(0, 0);
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_progress->setMinimumDuration(0);
        m_progress->setWindowModality(Qt::WindowModal);
        connect(m_progress.data(), &QProgressDialog::canceled, this, [this] {
            // Stopping first means that whoever receives canceled() finds no session and no dialog
            // left.
            stop();
            emit canceled();
        });
    }
    m_progress->setWindowTitle(title);
    m_progress->setLabelText(text);
    m_progress->show();
}

bool PhoneReading::start(AdapterProtocol::Kind kind, const ListTable &table)
{
    TCommPortDriver *port = m_port;
    m_session = new DownloadSession(
        kind, table.codec().toScreen, [port](QByteArrayView line) { return port->SendText(line); },
        this);
    // Connected before the request goes out, so that no part of the reply can arrive unheard.
    connect(port, &TCommPortDriver::ReceiveData, m_session.data(), &DownloadSession::receive);
    connect(m_session.data(), &DownloadSession::finished, this, &PhoneReading::finished);
    if (!m_session->start()) {
        stop();
        return false;
    }
    // Qt calls slots in the order they were connected, so the session has taken in the bytes
    // before the label counts its entries.
    connect(port, &TCommPortDriver::ReceiveData, this, [this] {
        if (m_progress && m_session)
            m_progress->setLabelText(countText());
    });
    if (m_progress)
        m_progress->setLabelText(countText());
    return true;
}

QString PhoneReading::countText() const
{
    const qint32 count = m_session ? m_session->entryCount() : 0;
    return QStringLiteral("Die Liste wird aus dem Telefon gelesen: %1 %2")
        .arg(count)
        .arg(ComparisonReport::entryWord(count));
}

void PhoneReading::stop()
{
    if (m_session) {
        // The port is cut off before the session is cancelled, so no late bytes reach it. Deletion
        // is deferred because stop() can run inside the session's own finished() signal; the
        // pointer is cleared at once so that isReading() is already false.
        disconnect(m_port, &TCommPortDriver::ReceiveData, this, nullptr);
        disconnect(m_port, &TCommPortDriver::ReceiveData, m_session.data(), nullptr);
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
