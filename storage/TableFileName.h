#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The names of the files a table and its history of backups leave in their folders, recognised
// character by character: a regular expression compiled at every start cost a command more time
// than its own work before the first byte on the port. Names match exactly, case and all.
class TableFileName
{
public:
    struct Copy
    {
        QString table; // "namen" or "Konfig"
        QString stamp; // "JJJJMMTT-hhmmss", digits not yet checked as a date
        int sequence = 1;
    };

    // A copy in the history: "namen-20261216-030000.DBF", or "...-030000-2.DBF" for a further
    // copy within the same second (one to six digits).
    static std::optional<Copy> copy(QStringView fileName);
    // A table being written, as mkostemp and QSaveFile name it: "namen.DBF.Ab12Cd" (or ".BAK.").
    static bool isTemporary(QStringView fileName);
    // What a scratch folder may hold: a table, its backup or a temporary of either.
    static bool isScratchContent(QStringView fileName);
    // A copy of the history being written: "namen-20261216-030000.DBF.Ab12Cd".
    static bool isCopyTemporary(QStringView fileName);
    // The list kept for a sync, or an upload's mark, being written: "namen-stand.DBF.Ab12Cd",
    // "Konfig-unbestaetigt.DBF.Ab12Cd".
    static bool isAncestorTemporary(QStringView fileName);
    // An address book an export was writing beside its target: "liste.csv.velkaro-Ab12Cd".
    static bool isExportTemporary(QStringView fileName);
};
