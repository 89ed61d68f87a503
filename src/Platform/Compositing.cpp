/*
 * Detects a compositing manager by asking the X server whether anyone owns the selection such a
 * manager holds.
 */
#include "Platform/Compositing.h"

#include <QGuiApplication>

// Xlib last: its macros collide with Qt's names.
#include <X11/Xlib.h>

bool compositorRunning()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    // The selection is per screen: default screen 0 gives "_NET_WM_CM_S0".
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.constData(), False);
    return XGetSelectionOwner(display, selection) != 0;
}
