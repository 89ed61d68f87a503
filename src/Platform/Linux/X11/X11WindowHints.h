#pragma once

#include "Platform/WindowHints.h"

#include <memory>

class X11Connection;
union _XEvent;

// Window-manager hints through the X server (EWMH): a sticky window is asked for with "_NET_WM_STATE_STICKY" and
// "_NET_WM_DESKTOP" 0xFFFFFFFF; a desktop switch shows as a change of the root window's "_NET_CURRENT_DESKTOP".
// The stacking order is the order of the root window's children, which hold our windows (or the window manager's
// frames around them).
class X11WindowHints : public WindowHints {
    Q_OBJECT
public:
    explicit X11WindowHints(std::shared_ptr<X11Connection> connection);

    void showOnAllDesktops(quintptr windowId) override;
    bool isCompositing() const override;
    QList<quintptr> stackingOrder(const QList<quintptr>& windowIds) const override;

private:
    void handleEvent(_XEvent& event);
    void sendToRoot(unsigned long window, unsigned long type, long l0, long l1);

    std::shared_ptr<X11Connection> m_connection;
    unsigned long m_currentDesktop = 0;
};
