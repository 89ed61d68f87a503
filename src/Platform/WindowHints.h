#pragma once

#include <QList>
#include <QObject>

// What the desktop is told about our small always-present windows (the edge tabs), how it stacks our windows, and when
// it switches desktops.
class WindowHints : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~WindowHints() override = default;

    // Keeps the mapped top-level window `windowId` on every virtual desktop.
    virtual void showOnAllDesktops(quintptr windowId) = 0;
    // Whether a compositor blends translucent windows with what lies below (otherwise their clear parts show black).
    virtual bool isCompositing() const = 0;
    // The top-level windows `windowIds` in the order the desktop stacks them now, the lowest first (windows of other
    // programs between them do not count); a window that is not on the screen is left out.
    virtual QList<quintptr> stackingOrder(const QList<quintptr>& windowIds) const = 0;

Q_SIGNALS:
    // The user switched to another virtual desktop.
    void currentDesktopChanged();
};
