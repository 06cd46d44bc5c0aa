#pragma once

#include "compare/ListComparison.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// The list as the phone held it after the last completed exchange, the common ancestor of a
// sync: "Sicherungen/Abgleich/namen-stand.DBF" (or "Konfig-stand.DBF") beside the table's
// backups, a dBase file of the two fields written whole or not at all; its time is the file's.
// It is no backup: the history neither lists nor prunes it.
//
// While an upload runs, the list being sent waits beside it ("namen-unbestaetigt.DBF"): if the
// upload breaks off, the phone may hold only part of that list, and the next sync must not take
// what is missing there as deleted on the phone.
//
// Failures throw std::runtime_error with a German message naming the file and the cause.
class SyncAncestor
{
public:
    using Row = ListComparison::Row;

    struct State
    {
        QList<Row> rows;
        QDateTime taken;     // local time
        bool unsure = false; // an upload of these rows broke off
    };

    // tablePath is the table's file, e.g. <dir>/namen.DBF.
    explicit SyncAncestor(QString tablePath);

    QString filePath() const;
    QString unsurePath() const;

    // The state a sync starts from; none when the table was never exchanged.
    std::optional<State> read() const;
    // After an exchange that completed: the list the phone now holds.
    void keep(const QList<Row> &rows, uint8_t languageDriver) const;
    // Before an upload: the list about to replace the phone's, marked and on the disk.
    void beginUpload(const QList<Row> &rows, uint8_t languageDriver) const;
    // The bytes of a mark of these rows, its folder made (UploadMark writes them).
    QByteArray markBytes(const QList<Row> &rows, uint8_t languageDriver) const;

private:
    QString path(const QString &suffix) const;

    QString m_tablePath;
};
