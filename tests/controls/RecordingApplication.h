#pragma once

#include <QApplication>
#include <QStringList>

// Stands in for the program's application shell: catches what leaves an event handler and
// records the message where the shell would show it in its error box.
class RecordingApplication : public QApplication
{
public:
    RecordingApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    static QStringList &messages();
};
