#pragma once

#include "SyncAncestor.h"

#include <QByteArray>
#include <QList>
#include <cstdint>

// The mark of an upload from the command line (SyncAncestor::unsurePath()), in two steps: the
// list about to be sent is written whole beside the mark's place before anything is sent, and
// put in place, on the disk, once the opening "AT" is on its way and before the first line that
// changes the phone. An upload stopped before then (a signal, a port that takes nothing) leaves
// the last mark as it was: the phone has not changed. A kill in between leaves a temporary
// ("namen-unbestaetigt.DBF.Ab12Cd") that TableTemporaries knows.
//
// Failures throw std::runtime_error with a German message naming the file and the cause.
class UploadMark
{
public:
    UploadMark(const SyncAncestor &ancestor, const QList<SyncAncestor::Row> &rows,
               uint8_t languageDriver);
    // Removes the written list unless it was put in place.
    ~UploadMark();
    UploadMark(const UploadMark &) = delete;
    UploadMark &operator=(const UploadMark &) = delete;

    // Waits for the written list to reach the disk, renames it over the mark and waits for the
    // folder.
    void place();

private:
    QByteArray m_path;
    QByteArray m_temporary;
    bool m_placed = false;
};
