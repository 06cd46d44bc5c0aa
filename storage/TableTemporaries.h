#pragma once

#include <QString>

// The temporary files that replacing a table, its .BAK or a copy in the history leaves beside
// them when the writing process is killed before its rename: "namen.DBF.XXXXXX",
// "namen.BAK.XXXXXX", a scratch folder of that name, "Sicherungen/namen-...DBF.XXXXXX",
// "Sicherungen/Abgleich/namen-stand.DBF.XXXXXX" and "...-unbestaetigt.DBF.XXXXXX".
class TableTemporaries
{
public:
    // Removes the leftovers in a folder of tables, and nothing but names of these patterns. Only
    // for a caller that holds the folder's lock exclusively: nobody else is writing there then.
    static void removeLeftovers(const QString &directory);
};
