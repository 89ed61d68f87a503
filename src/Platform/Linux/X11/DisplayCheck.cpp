/*
 * Settles which X display the program uses, returning an empty string on success and otherwise the
 * reason it cannot start.
 */
#include "Platform/DisplayCheck.h"

// Xlib last: its macros collide with Qt's names.
#include <X11/Xlib.h>

QString prepareDisplay(const DisplayChoice& chosen)
{
    // A platform already chosen, by argument or environment, skips the check and leaves the
    // environment untouched.
    if (!chosen.platform.isEmpty() || qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return {};
    const QByteArray display = chosen.display.isEmpty() ? qgetenv("DISPLAY") : chosen.display.toLocal8Bit();
    if (display.isEmpty()) {
        if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
            return QStringLiteral("Quillmarsh needs an X11 display: this Wayland session offers no XWayland "
                                  "(DISPLAY is not set).");
        return QStringLiteral("Quillmarsh needs a graphical desktop session: no display was found (DISPLAY is not "
                              "set).");
    }
    Display* connection = XOpenDisplay(display.constData());
    if (!connection)
        return QStringLiteral("Quillmarsh cannot reach the display \"%1\".").arg(QString::fromLocal8Bit(display));
    XCloseDisplay(connection);
    // Qt reads these variables when QGuiApplication is constructed, so this function has to run
    // before that.
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    return {};
}
