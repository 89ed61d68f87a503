#pragma once

#include "Legacy/DirectoryPanelEnvironment.h"
#include "Views/Panel/TileGridHost.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <functional>
#include <optional>

class AppState;
class GlobalInputMonitor;
class PanelWindow;
class QPropertyAnimation;

// The earlier generation's action panel: shown under the pointer while a file drag runs anywhere on the desktop
// with Control held (when "showActionPanelUsing" says Control), closed again when Control is released, when the drag
// rests for 0.8 seconds with the pointer outside the panel and outside its directory panels, or when the button goes
// up away from them. Watches the desktop through its own monitors. Lives on the GUI thread.
class PanelActionWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr int releaseCheckMs = 800;
    static constexpr int fadeInMs = 500;
    static constexpr int windowSide = 800;
    static constexpr int resizeStep = 40;

    PanelActionWindowController(AppState* appState, GlobalInputMonitor* input, TileGridFactory makeGrid,
                                DirectoryPanelEnvironment env, QObject* parent = nullptr);
    ~PanelActionWindowController() override;

    // The panel window, 800 by 800, centred, floating, resizing in steps of 40, with the action panel's content. With a
    // `frameName` its frame is kept in the settings under that name (see WindowFrameAutosave) and taken back now.
    PanelWindow* makePanelWindow(const QString& frameName = {});
    // Installs the drag, mouse-up and mouse-down monitors and the "panel.close" and "panel.close.children"
    // observers.
    void registerObservers();
    // Shows the panel centred on the pointer (or with its top-left corner on `rect`'s) unless it is visible already.
    void show(bool atPointer, std::optional<QRectF> rect = std::nullopt);
    void markPanelVisible(bool atPointer);
    // Brings the panel window up, fading it in over 0.5 seconds.
    void presentPanel();
    // Closes the directory panels and the panel window and clears the visibility flags.
    void close();

    void handleLeftMouseDragged();
    void handleLeftMouseUp();
    void handleLeftMouseDown();
    // 0.8 seconds after the last drag event.
    void releaseCheck();

    PanelWindow* panelWindow() const { return m_panelWindow; }
    const QTimer& releaseTimer() const { return m_releaseTimer; }
    int changeCount() const { return m_changeCount; }

private:
    void closeSubPanel();
    bool subPanelHovering() const;
    QPointF pointer() const;

    QPointer<AppState> m_appState;
    QPointer<GlobalInputMonitor> m_input;
    TileGridFactory m_makeGrid;
    DirectoryPanelEnvironment m_env;
    int m_changeCount = 0;
    QTimer m_releaseTimer;
    QPointer<PanelWindow> m_panelWindow;
    QPointer<QPropertyAnimation> m_fade;
    std::function<void()> m_onLeftMouseUp;
    QList<QMetaObject::Connection> m_monitors;
};
