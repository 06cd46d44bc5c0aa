#pragma once

#include "link/AdapterProtocol.h"

#include <QObject>
#include <QPointer>
#include <QString>

class DownloadSession;
class ListTable;
class QProgressDialog;
class QWidget;
class TCommPortDriver;

// Reads the phone's list into memory over a list window's own port, for the grid menu's
// exchanges (compare, read-back, sync); the table is never written. While it waits and reads, a
// small modal progress dialog keeps the window's own buttons from starting another exchange on
// the same line; its "Abbrechen" ends the reading and says so.
class PhoneReading : public QObject
{
    Q_OBJECT

public:
    // The progress dialog belongs to the window `inWindow` stands in when it is shown.
    PhoneReading(QWidget *inWindow, TCommPortDriver *port, QObject *parent);
    ~PhoneReading() override;

    // Shows the progress dialog (also while waiting before the reading), titled `title`.
    void showProgress(const QString &title, const QString &text);
    // Sends the request; false (and stopped) when the port does not take it. The label then
    // counts the entries as they come.
    bool start(AdapterProtocol::Kind kind, const ListTable &table);
    // The reading under way or just finished; null when stopped.
    DownloadSession *session() const { return m_session; }
    bool isReading() const { return m_session != nullptr; }
    // Ends the reading and hides the dialog; no signal follows.
    void stop();

signals:
    // The adapter has been quiet: the session holds the phone's list.
    void finished();
    // "Abbrechen" in the progress dialog; the reading is already stopped.
    void canceled();

private:
    QString countText() const;

    QWidget *m_inWindow = nullptr;
    TCommPortDriver *m_port = nullptr;
    QPointer<DownloadSession> m_session;
    QPointer<QProgressDialog> m_progress;
};
