/*
 * Turns an errno number into a short German phrase without a full stop, fit for use inside a
 * longer message. Known numbers are answered by a switch, in which related errors may share a
 * phrase; the rest fall through to a generic text with the number and, where the C library knows
 * it, the symbolic name.
 */
#include "SystemFault.h"

#include <cerrno>
#include <cstring>

// Works only from the number passed in and does not read errno, so the caller has to save errno
// before another call can overwrite it.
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
    case ENOTTY:
        return QStringLiteral("Es ist keine serielle Schnittstelle");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Das Gerät ist nicht vorhanden");
    case EEXIST:
        return QStringLiteral("Die Datei ist schon vorhanden");
    case ENOTEMPTY:
        return QStringLiteral("Das Verzeichnis ist nicht leer");
    case ENAMETOOLONG:
        return QStringLiteral("Der Name ist zu lang");
    case ELOOP:
        return QStringLiteral("Zu viele symbolische Verknüpfungen im Pfad");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Es sind zu viele Dateien geöffnet");
    case ENOMEM:
        return QStringLiteral("Der Arbeitsspeicher reicht nicht aus");
    // Typical of a rename or hard link, neither of which can cross from one mounted file system to
    // another.
    case EXDEV:
        return QStringLiteral("Die Datei liegt auf einem anderen Dateisystem");
    case EPIPE:
        return QStringLiteral("Der Empfänger hat die Verbindung geschlossen");
    // On Linux EWOULDBLOCK has the same value, so a separate case for it would not compile.
    case EAGAIN:
        return QStringLiteral("Die Datei ist gerade gesperrt");
    case EINTR:
        return QStringLiteral("Der Aufruf wurde unterbrochen");
    case EINVAL:
        return QStringLiteral("Ungültiges Argument");
    case EBADF:
        return QStringLiteral("Die Datei ist nicht geöffnet");
    case ETIMEDOUT:
        return QStringLiteral("Die Zeit ist abgelaufen");
    case EOVERFLOW:
        return QStringLiteral("Die Datei ist zu groß für diesen Zugriff");
    case ESTALE:
        return QStringLiteral("Die Datei auf dem Netzlaufwerk gibt es nicht mehr");
    case ENOLCK:
    // ENOTSUP equals EOPNOTSUPP on Linux and is therefore covered here too.
    case EOPNOTSUPP:
        return QStringLiteral("Das Dateisystem unterstützt das nicht");
    case EMLINK:
        return QStringLiteral("Die Datei hat zu viele Verknüpfungen");
    default:
        break;
    }
    // The symbolic name, not the system's English text: the sentence around it stays German.
    const char *name = ::strerrorname_np(error);
    // The name is null for a number the library does not know, hence the two forms: on Linux 10
    // gives "Systemfehler 10 (ECHILD)", while 9999 gives just "Systemfehler 9999".
    return name ? QStringLiteral("Systemfehler %1 (%2)").arg(error).arg(QString::fromLatin1(name))
                : QStringLiteral("Systemfehler %1").arg(error);
}
