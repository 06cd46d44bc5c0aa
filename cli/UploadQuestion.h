#pragma once

#include "uploadcheck/UploadCheck.h"

#include <QList>
#include <QString>
#include <cstdio>

// What a run without windows does with the findings of the check before an upload: it prints
// them, then goes on when told to (--trotzdem), asks when a user sits at a terminal, and stops
// otherwise, so that a script never uploads what it was not told to.
class UploadQuestion
{
public:
    // True when the upload is to go ahead. in is asked only when inIsTerminal.
    static bool goOn(const QList<UploadCheck::Finding> &findings, int rowCount,
                     const QString &tablePath, bool force, bool inIsTerminal, FILE *in, FILE *err);
};
