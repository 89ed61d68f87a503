#pragma once

#include <QObject>

#include <memory>

class ControlPanelWindow;
class QMenu;
class QSystemTrayIcon;

// The running program: tray icon with its menu and the control panel.
class QuillApplication : public QObject {
    Q_OBJECT
public:
    QuillApplication();
    ~QuillApplication() override;

    void start();
    ControlPanelWindow* controlPanel() const { return m_controlPanel.get(); }

private:
    std::unique_ptr<ControlPanelWindow> m_controlPanel;
    std::unique_ptr<QMenu> m_trayMenu;
    QSystemTrayIcon* m_tray = nullptr;
};
