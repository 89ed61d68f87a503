#pragma once

#include <QObject>

// What the desktop is told about our small always-present windows (the edge tabs), and when it switches desktops.
class WindowHints : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~WindowHints() override = default;

    // Keeps the mapped top-level window `windowId` on every virtual desktop.
    virtual void showOnAllDesktops(quintptr windowId) = 0;
    // Whether a compositor blends translucent windows with what lies below (otherwise their clear parts show black).
    virtual bool isCompositing() const = 0;

Q_SIGNALS:
    // The user switched to another virtual desktop.
    void currentDesktopChanged();
};
