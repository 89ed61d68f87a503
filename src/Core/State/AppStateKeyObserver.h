#pragma once

#include <QObject>

class KeyCommandTarget;
class QKeyEvent;

// The control panel's keyboard commands: while the control panel is the active window, Escape and E leave and
// enter layout mode (Escape outside layout mode hides the panel), S opens the settings, A / D and 1-4 switch tile
// sets, the arrow keys move the focus between tiles and Ctrl-V pastes files into the focused tile. Keys are taken by
// their position on the keyboard. While a menu or popover of the program is open, its keys are its own: the first
// Escape closes it, and only the next one hides the panel. Works on the state that made it (`state`, which outlives
// it).
class AppStateKeyObserver : public QObject {
    Q_OBJECT
public:
    explicit AppStateKeyObserver(KeyCommandTarget& state, QObject* parent = nullptr);
    ~AppStateKeyObserver() override;

    // Starts watching the program's key presses (before any window handles them).
    void startMonitoring();

    // Handles one key press; true when the key is used up, false when it goes on to the window.
    bool handleKeyDown(const QKeyEvent& event);
    // Hands the clipboard's files to the focused tile, whose kind takes them as it takes a paste (a folder tile copies
    // each as a job of its own, a shelf adds them one by one). Anything but existing local files is skipped.
    void handlePaste();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyCommandTarget& m_state;
    bool m_monitoring = false;
};
