#pragma once

#include "Features/ControlPanel/ControlPanelWindowController.h"
#include <QObject>
#include <QPointer>

// The one holder of the control panel's window controller, reachable from anywhere on the GUI thread. The launch
// fills it once; the controller's owner empties it when the controller goes.
class ControlPanelManager : public QObject {
    Q_OBJECT
public:
    static ControlPanelManager& shared();

    ControlPanelWindowController* controller() const { return m_controller; }
    void setController(ControlPanelWindowController* controller);

private:
    ControlPanelManager() = default;
    QPointer<ControlPanelWindowController> m_controller;
};
