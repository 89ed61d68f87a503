#pragma once

#include "Core/Interaction/TimeSource.h"
#include "Core/State/DragWatchTarget.h"
#include "Model/Area.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class GlobalInputMonitor;
class GlobalShortcut;

// Watches drags anywhere on the desktop for the application state: notes when a drag carries files
// (DragWatchTarget::dragging), opens the action panel under the pointer while Control is held during a drag (when
// "showActionPanelUsing" holds 1), hides it a moment after the button goes up, closes the subfolder menu of a drag
// cancelled over the program, and toggles the control panel on the "showPanel" shortcut. Lives on the GUI thread.
class DragWatcher : public QObject {
    Q_OBJECT
public:
    // What the watcher and the "showPanel" shortcut do to the panels and the subfolder menu, given by the program's
    // owner of the windows; an action left empty does nothing.
    struct Environment {
        // Opens the action panel at `anchor` beside the edge tab of `area`, or under the pointer for an empty anchor
        // and no area.
        std::function<void(const QRectF& anchor, std::optional<Area> area)> showActionPanel;
        std::function<void()> hideActionPanel;
        std::function<void()> closeDirectoryMenu;
        std::function<void()> releaseDirectoryMenu;
        // Whether the control panel is on screen; empty while no control panel exists.
        std::function<bool()> controlPanelVisible;
        // Brings the control panel up and activates the program.
        std::function<void()> showControlPanel;
    };

    static constexpr int mouseUpDelayMs = 100;

    // The actions after a mouse-up wait on timers of `time`.
    explicit DragWatcher(DragWatchTarget& state, Environment environment = {}, TimeSource& time = steadyTime(),
                         QObject* parent = nullptr);
    ~DragWatcher() override;

    const Environment& environment() const { return m_env; }

    // Registers the shortcut handler, the global drag and mouse-up monitors, the local mouse-up monitor and the
    // "internal.drag.ended" and "drag.cancelled" observers, with the platform's global input and shortcut layers
    // (either may be absent).
    void start();
    // Removes the monitors and the observer; the shortcut handler stays.
    void stop();

    void toggleControlPanel();
    void handleLeftMouseDragged();
    void handleLeftMouseUp();
    void handleLocalLeftMouseUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dragFileUrlsAnswered(int changeCount, bool offersFileUrls);
    void scheduleMouseUpActions(bool local);
    // Runs `action` mouseUpDelayMs from now, apart from any other action waiting.
    void afterMouseUpDelay(std::function<void()> action);
    void internalDragEnded();
    void dragCancelled();

    DragWatchTarget& m_state;
    Environment m_env;
    TimeSource& m_time;
    // One single-shot timer per waiting action; those that have fired are dropped when the next one starts.
    std::vector<std::unique_ptr<Timer>> m_mouseUpTimers;
    int m_firing = 0;
    QPointer<GlobalInputMonitor> m_input;
    QPointer<GlobalShortcut> m_shortcut;
    QMetaObject::Connection m_shortcutHandler;
    QMetaObject::Connection m_leftMouseDraggedMonitor;
    QMetaObject::Connection m_leftMouseUpMonitorGlobal;
    QMetaObject::Connection m_fileUrlAnswers;
    QMetaObject::Connection m_internalDragEndedMonitor;
    QMetaObject::Connection m_dragCancelledMonitor;
    // The drag whose files answer is still owed; none once it came or the button went up.
    std::optional<int> m_awaitedAnswer;
    bool m_leftMouseUpMonitorLocal = false;
    bool m_watching = false;
};
