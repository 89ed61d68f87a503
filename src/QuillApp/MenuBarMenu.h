#pragma once

#include <QString>

#include <functional>

class GlobalShortcut;
class QMenu;
class QWidget;

// What the tray menu's entries do.
struct MenuBarEnvironment {
    std::function<void()> showPanel;                   // brings the control panel to the front, if it exists
    std::function<void(const QString& id)> openWindow; // "about" and the settings window
    std::function<void()> quit;
};

// The tray icon's menu: "Show" (carrying the recorded "showPanel" combination), "About Quillmarsh", "Check for
// updates...", "Settings..." and "Quit Quillmarsh" (showing Ctrl+Q), with dividers between the groups. "Check for
// updates..." posts "app.checkForUpdates". The menu follows later changes of the recorded combination.
QMenu* createMenuBarMenu(const MenuBarEnvironment& actions, GlobalShortcut* shortcut, QWidget* parent = nullptr);
