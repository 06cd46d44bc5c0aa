#include "shell/DisplayCheck.h"

#include <xcb/xcb.h>

namespace {
// The platform Qt will load, without its options. A list ("xcb;wayland") gives Qt platforms to
// fall back on, so only the platform named alone is checked.
QByteArray platformName()
{
    QByteArray name = qgetenv("QT_QPA_PLATFORM");
    if (const qsizetype end = name.indexOf(':'); end >= 0)
        name.truncate(end);
    return name.trimmed();
}
} // namespace

bool DisplayCheck::reachable()
{
    const QByteArray platform = platformName();
    if (!platform.isEmpty() && platform != "xcb")
        return true;
    // The same connection the platform plugin makes (DISPLAY, XAUTHORITY), made once more.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

QByteArray DisplayCheck::message()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return "velkaro: Keine X-Anzeige erreichbar: DISPLAY ist nicht gesetzt.\n";
    return "velkaro: Die X-Anzeige \"" + qgetenv("DISPLAY") +
           "\" (DISPLAY) ist nicht erreichbar.\n";
}
