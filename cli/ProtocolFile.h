#pragma once

#include <QFile>
#include <QString>

class RxTrace;

// The trace of what the adapter sent, to a file the user named (--protokoll): opened before
// anything is sent, so that a file that cannot be written stops the run early.
class ProtocolFile
{
public:
    // True with an empty path: then nothing is written.
    bool open(const QString &path);
    bool write(const RxTrace &trace);
    // Why open or write failed, in German.
    QString error() const { return m_error; }

private:
    QFile m_file;
    QString m_error;
};
