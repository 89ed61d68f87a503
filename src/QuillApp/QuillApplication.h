#pragma once

#include "Views/Panel/TileGridHost.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class ActionPanelWindowController;
class AppState;
class ControlPanelWindow;
class ControlPanelWindowController;
class DefaultsStore;
class DragLauncher;
class DragWatcher;
class FolderTileRefresher;
class TileRendererRegistry;
class QMenu;
class QSystemTrayIcon;
class SceneWindows;

// The running program: the application state made at start, the launch sequence once the event loop runs, the
// tray icon with its menu, the control panel and the windows that open on demand.
class QuillApplication : public QObject {
    Q_OBJECT
public:
    // Launch steps of the event monitors and the edge tabs, the tray check and the way out; the real one where a
    // member is left empty (tests give no-ops).
    struct Environment {
        std::function<void()> startObserver;         // the global and local event monitors (on a later turn)
        std::function<void()> updateTabs;            // shows or closes and places the two edge tabs
        std::function<void()> registerTileRenderers; // fills the tile-renderer registry
        std::function<bool()> trayAvailable;         // whether a tray host runs (the real one asks the desktop)
        std::function<void()> quit;                  // ends the program (the real one: QCoreApplication::quit())
        // Shows the user, before the program ends, why settings could not be saved (the real one: a message box
        // that waits for the user).
        std::function<void(const QString& problem)> tellUnsaved;
    };

    explicit QuillApplication(Environment environment = {}, QObject* parent = nullptr);
    ~QuillApplication() override;

    // Everything at start: initialise(), the tray, then applicationDidFinishLaunching() on the first turn of the
    // event loop with the process's arguments.
    void start();

    // Before any window: the application state with tile set 1, its timers and monitors, the log sink and the
    // system information, and the ways to quit besides the tray's (Ctrl+Q, SIGTERM and SIGINT).
    void initialise();
    // The launch sequence; runs once.
    void applicationDidFinishLaunching(const QStringList& arguments);
    void applicationWillTerminate();

    // Brings the control panel to the front, once the launch has made it (otherwise does nothing).
    void showControlPanel();
    // Ends the program as the tray's "Quit Quillmarsh" does: what is pending is saved first, and a save that fails is
    // shown to the user before the program ends.
    void quit();
    // Ends the program on a termination signal (log-out, Ctrl+C): as quit(), but a save that fails is logged with
    // its file and reason, since nobody may be there to answer a window.
    void quitOnSignal(int signalNumber);

    AppState* appState() const { return m_appState.get(); }
    // Watches drags on the desktop and the "showPanel" shortcut for the application state (made with it).
    DragWatcher* dragWatcher() const { return m_dragWatcher.get(); }
    ControlPanelWindowController* controlPanelController() const { return m_controlPanel.get(); }
    ActionPanelWindowController* actionPanelController() const { return m_actionPanel.get(); }
    ControlPanelWindow* controlPanel() const;
    QMenu* trayMenu() const { return m_trayMenu.get(); }
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    SceneWindows& windows() const { return *m_windows; }
    // The tile renderers (filled by the launch's registerTileRenderers step) and the drag launcher the grids use.
    TileRendererRegistry& tileRenderers() const { return *m_tileRenderers; }
    DragLauncher& dragLauncher() const { return *m_dragLauncher; }

    // Tells the user, through the platform's notifier, of each store whose settings file could not be read whole at
    // start and where its copy is. The launch does it once for the application's stores.
    static void reportUnreadableSettings(const QList<const DefaultsStore*>& stores);
    // Tells the user, through the same notifier, of a save of these stores that has already failed and of what they
    // report from now on (a save that fails, once until one succeeds; a file kept aside before it was written over);
    // as the program quits, a store whose last save failed is written once more. Where a store loaded another
    // writer's file before a write, the tile set on screen is read again if that file changed it. The launch does it
    // for the application's stores.
    void watchSettings(const QList<DefaultsStore*>& stores);

    static constexpr int panelWidth = 520;
    static constexpr int panelHeight = 360;

private:
    void createTray();
    // Writes what quitting would write (the frames of the windows it closes, a store whose last write failed); what
    // is still not saved, one sentence per store naming its file and the reason.
    QStringList saveBeforeQuitting();
    void end();
    void createActionPanel();
    void createControlPanel(bool pinned, bool opaque);
    // The real tile grid both panels show, drawn by the registered renderers.
    TileGridFactory tileGridFactory() const;

    Environment m_env;
    std::unique_ptr<FolderTileRefresher> m_folderTileRefresher;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<DragWatcher> m_dragWatcher;
    std::unique_ptr<SceneWindows> m_windows;
    std::unique_ptr<ActionPanelWindowController> m_actionPanel;
    std::unique_ptr<ControlPanelWindowController> m_controlPanel;
    std::unique_ptr<TileRendererRegistry> m_tileRenderers;
    std::unique_ptr<DragLauncher> m_dragLauncher;
    std::unique_ptr<QMenu> m_trayMenu;
    QSystemTrayIcon* m_tray = nullptr;
    bool m_initialised = false;
    bool m_launched = false;
    bool m_tellingUnsaved = false;
    QList<QPointer<DefaultsStore>> m_watchedStores;
};
