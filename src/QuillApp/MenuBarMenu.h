#pragma once

#include <QMenu>
#include <QString>

#include <functional>

class GlobalShortcut;
class QWidget;
class TimeSource;

// The tray icon's menu: "Show" (carrying the recorded "showPanel" combination), "About Quillmarsh", "Check for
// updates...", "Settings..." and "Quit Quillmarsh" (showing Ctrl+Q), with dividers between the groups. "Check for
// updates..." posts "app.checkForUpdates". The menu follows later changes of the recorded combination.
// The menu opens under the pointer at the press on the tray icon, so the second click of a double click there lands
// on the menu: presses and releases within the desktop's double-click interval of the opening are ignored, which
// leaves the menu open and triggers no entry.
class MenuBarMenu : public QMenu {
    Q_OBJECT
public:
    // What the entries do; an empty member makes its entry do nothing.
    struct Environment {
        std::function<void()> showPanel;                   // brings the control panel to the front, if it exists
        std::function<void(const QString& id)> openWindow; // "about" and the settings window
        std::function<void()> quit;
    };

    // `time` tells when the menu opened and when a click comes (the steady clock by default).
    MenuBarMenu(Environment env, GlobalShortcut* shortcut, QWidget* parent = nullptr, TimeSource* time = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Whether a click now may still be the second one of the click that opened the menu.
    bool withinOpeningClick() const;

    TimeSource& m_time;
    double m_openedAt = 0.0;
};
