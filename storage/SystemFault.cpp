#include "SystemFault.h"

#include <cerrno>
#include <cstring>

QString SystemFault::text(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("Die Datei oder das Verzeichnis fehlt");
    case EACCES:
    case EPERM:
        return QStringLiteral("Zugriff verweigert");
    case EISDIR:
        return QStringLiteral("Es ist ein Verzeichnis");
    case EROFS:
        return QStringLiteral("Das Dateisystem ist schreibgeschützt");
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist kein Platz mehr");
    case EDQUOT:
        return QStringLiteral("Das Speicherkontingent ist erschöpft");
    case EFBIG:
        return QStringLiteral("Die Datei wird zu groß");
    case EIO:
        return QStringLiteral("Ein-/Ausgabefehler");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfades ist kein Verzeichnis");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("Die Datei ist in Benutzung");
    default:
        return QStringLiteral("Systemfehler %1 (%2)")
            .arg(error)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}
