#pragma once

#include <QMenu>
#include <QString>

#include <functional>

class GlobalShortcut;
class QWidget;

// The tray icon's menu (the name is the menu bar's, where the program's icon sits on desktops with one): "Show"
// (carrying the recorded "showPanel" combination), "About Quillmarsh", "Check for updates...", "Settings..." and "Quit
// Quillmarsh" (showing Ctrl+Q), with dividers between the groups. "Check for updates..." posts "app.checkForUpdates".
// The menu follows later changes of the recorded combination. The menu opens under the pointer at the press on the tray
// icon; the second click of a double click there chooses nothing, as in every menu of the program (MenuOpeningClick).
class MenuBarMenu : public QMenu {
    Q_OBJECT
public:
    // What the entries do; an empty member makes its entry do nothing.
    struct Environment {
        std::function<void()> showPanel;                   // brings the control panel to the front, if it exists
        std::function<void(const QString& id)> openWindow; // "about" and the settings window
        std::function<void()> quit;
    };

    MenuBarMenu(Environment env, GlobalShortcut* shortcut, QWidget* parent = nullptr);
};
