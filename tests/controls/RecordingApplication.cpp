/*
 * notify() turns a std::runtime_error into an entry of one process-wide list and reports the event
 * as handled; exceptions of other types pass through.
 */
#include "RecordingApplication.h"

#include <stdexcept>

RecordingApplication::RecordingApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool RecordingApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::runtime_error &e) {
        messages().append(QString::fromUtf8(e.what()));
        return true;
    }
}

QStringList &RecordingApplication::messages()
{
    static QStringList list;
    return list;
}
