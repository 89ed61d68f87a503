#pragma once

#include <QObject>
#include <QSize>

#include <functional>
#include <memory>

class ActivatingBackgroundView;
class AppState;
class ControlPanelWindow;
class DefaultsStore;
class WindowFrameAutosave;
class QWidget;

// Owns the control panel window for the life of the process: builds it around the content, keeps its frame under
// "ControlPanelWindowFrame", shows it in front as the active window, switches it between translucent and opaque and
// between floating and normal level, and reports its activation into AppState::controlPanelIsKey (the panel's
// keyboard commands act only while it is set) and its resizes into the panel sizes.
class ControlPanelWindowController : public QObject {
    Q_OBJECT
public:
    using Content = std::function<QWidget*()>;

    // `state` receives the window's activation and size (may be null); `store` keeps the frame.
    ControlPanelWindowController(const Content& content, int width, int height, AppState* state, DefaultsStore& store);
    ControlPanelWindowController(const Content& content, int width, int height, AppState* state);
    ~ControlPanelWindowController() override;

    static inline const QString frameName = QStringLiteral("ControlPanelWindowFrame");

    ControlPanelWindow* window() const { return m_window.get(); }
    ActivatingBackgroundView* visualEffect() const;
    WindowFrameAutosave* frameAutosave() const { return m_autosave; }

    // Restores the saved frame, centres the window when "showAtScreenCenter" is on, and brings it to the front as
    // the active window.
    void show();
    // Orders the window out (the program stays running in the tray).
    void hide();
    void setOpaque(bool opaque);
    // Floating (above other windows) while pinned, normal level otherwise.
    void setFloating(bool floating);

    // What the window's resizes hand to AppState::recalculatePanelSizes(): the window size in the panel sizes'
    // terms, without the toolbar rows that the frameless window adds below the grid.
    static QSizeF panelSizeOfWindow(const QSize& windowSize, bool showToolbar);

private:
    void windowActiveChanged(bool active);
    void windowResized(const QSize& size);

    AppState* m_state;
    std::unique_ptr<ControlPanelWindow> m_window;
    WindowFrameAutosave* m_autosave = nullptr;
};
