/*
 * Reads the number of backups to keep afresh on each call; out of range gives the default, not the
 * nearest limit.
 */
#include "shell/BackupSetting.h"

#include "shell/IniFile.h"
#include "shell/ProgramDir.h"
#include "storage/BackupHistory.h"

int BackupSetting::read()
{
    const int keep = IniFile(ProgramDir::filePath(QStringLiteral("Velkaro.INI")))
                         .readInteger("Optionen", "behalten", BackupHistory::kDefaultKeep);
    if (keep < 1 || keep > BackupHistory::kMaxKeep)
        return BackupHistory::kDefaultKeep;
    return keep;
}
