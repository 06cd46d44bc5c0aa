#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// How a run without windows ends on SIGINT, SIGTERM or SIGHUP. Where nothing has been changed
// yet, the handler itself writes one German line and ends the run with 128 + the signal's number:
// a wait for the folder or the port has nothing to undo. While a Hold lives the command has
// started changing something, so the signal is only noted: the command looks at caught() where
// it can still leave everything as it was, and its event loops quit on interrupted().
class SignalGuard : public QObject
{
    Q_OBJECT
public:
    // Holds back the end of the run while it lives.
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
    };

    // Installs the handlers; needs the core application object, for the notifier.
    static SignalGuard &install();
    // What the line says after "durch SIGTERM abgebrochen; " when a signal ends the run outright,
    // for instance "es wurde nichts heruntergeladen".
    static void setNothingDone(const QString &text);
    // The signal noted while a Hold lived, 0 when none.
    static int caught();
    // "SIGINT", "SIGTERM", "SIGHUP".
    static QString name(int signal);
    static int exitCode(int signal) { return 128 + signal; }

signals:
    void interrupted();

private:
    explicit SignalGuard(QObject *parent);
    void drain();

    QSocketNotifier *m_notifier = nullptr;
};
