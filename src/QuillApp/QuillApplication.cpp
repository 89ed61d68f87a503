/*
 * Carries the program from launch to exit: it builds the application state, the tray and the two
 * panels, and saves settings before ending. start() makes the state and the tray at once and
 * leaves the migration, the edge tabs and the panels to the first turn of the event loop. The
 * panels and the state refer to each other through shared managers and plain pointers, so the
 * order of creation matters and the destructor undoes the links. The tray's Quit, Ctrl+Q and
 * termination signals save first and then meet in end().
 */
#include "QuillApp/QuillApplication.h"

#include "Core/State/DragWatcher.h"
#include "Core/Storage/TilesStorageService.h"
#include "Features/ActionPanel/ActionPanelManager.h"
#include "Features/ActionPanel/ActionPanelWindowController.h"
#include "Features/ControlPanel/ControlPanelManager.h"
#include "Features/ControlPanel/ControlPanelWindow.h"
#include "Features/ControlPanel/ControlPanelWindowController.h"
#include "Features/Grid/TileGrid.h"
#include "Features/SubfolderMenu/DirectoryMenuRoot.h"
#include "Features/Tiles/TileRendererRegistry.h"
#include "Model/ControlPanelState.h"
#include "Model/PanelGeometry.h"
#include "Model/Settings.h"
#include "Platform/DefaultsStore.h"
#include "Platform/LogStore.h"
#include "Platform/MainBundle.h"
#include "Platform/PlatformServices.h"
#include "QuillApp/MenuBarMenu.h"
#include "QuillApp/QuitShortcut.h"
#include "QuillApp/SceneWindows.h"
#include "QuillApp/UpdateInfoCheck.h"
#include "Root/AppState.h"
#include "Root/DataModel.h"
#include "Root/IntegrityService.h"
#include "Root/MigrationService.h"
#include "Services/FolderTileRefresher.h"
#include "Services/Log.h"
#include "Services/Logger.h"
#include "Services/ScreenService.h"
#include "Services/SystemInformation.h"
#include "Services/UpdateService.h"
#include "Services/WindowRouter.h"
#include "Views/Feedback/MoreMenuView.h"
#include "Views/Menus/AddTileMenu.h"
#include "Views/Menus/MenuOpeningClick.h"
#include "Views/Panel/PanelActionView.h"
#include "Views/Panel/PanelControlView.h"
#include "Views/Shared/AfterFirstPaint.h"
#include "Views/Shared/ColorScheme.h"
#include "Views/Shared/QtDragLauncher.h"
#include "Views/Shared/UrlOpener.h"
#include "Views/Shared/WindowFrameAutosave.h"
#include "Views/Tabs/TabWindowController.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {
const QString kLaunchFunction = QStringLiteral("applicationDidFinishLaunching(_:)");

// What the drag watcher and the "showPanel" shortcut do to the panels (those that exist when they act).
DragWatcher::Environment panelActions()
{
    // The drag watcher is made in initialise(), before either panel exists, so these functions ask
    // the managers for a controller at each call instead of capturing one.
    DragWatcher::Environment env;
    env.showActionPanel = [](const QRectF& anchor, std::optional<Area> area) {
        ActionPanelManager::shared().show(anchor, area);
    };
    env.hideActionPanel = [] { ActionPanelManager::shared().hide(); };
    env.closeDirectoryMenu = &closeDirectoryMenu;
    env.releaseDirectoryMenu = &releaseDirectoryMenu;
    env.controlPanelVisible = [] {
        const ControlPanelWindowController* controller = ControlPanelManager::shared().controller();
        // No controller, or one without a window, counts as not visible.
        return controller && controller->window() && controller->window()->isVisible();
    };
    env.showControlPanel = [] {
        if (ControlPanelWindowController* controller = ControlPanelManager::shared().controller())
            controller->show();
    };
    return env;
}
} // namespace

QuillApplication::QuillApplication(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_windows(std::make_unique<SceneWindows>()),
      m_tileRenderers(std::make_unique<TileRendererRegistry>()), m_dragLauncher(std::make_unique<QtDragLauncher>())
{
    // The constructor fills in the first three steps of the environment; trayAvailable, quit and
    // tellUnsaved may stay empty and are tested where they are used. The functions set here
    // capture this and read the members when called, so they may name objects that are made later.
    if (!m_env.registerTileRenderers)
        m_env.registerTileRenderers = [this] { ::registerTileRenderers(*m_tileRenderers, m_dragLauncher.get()); };
    m_windows->registerWith(WindowRouter::shared());
    WindowRouter::shared().installUrlHandler();
    if (!m_env.startObserver)
        m_env.startObserver = [this] {
            // Empty while the constructor runs; initialise() makes the watcher before it schedules
            // this step.
            if (m_dragWatcher)
                m_dragWatcher->start();
        };
    if (!m_env.updateTabs)
        m_env.updateTabs = [] {
            // Without global input (no X11) the tabs would never see a drag, and in a Wayland session they could not
            // keep to the screen edge: they stay off, as the log says.
            if (!TabWindowController::available())
                return;
            TabWindowController& tabs = TabWindowController::shared();
            tabs.setActionPanelOpener(
                [](const QRectF& tabFrame, Area area) { ActionPanelManager::shared().show(tabFrame, area); });
            tabs.updateTabs();
        };
    // The layout mode keeps the control panel opaque whatever the chosen opacity.
    m_windows->environment().setControlPanelOpaque = [this](bool opaque) {
        // In layout mode a request for false gives false || true, so the panel stays opaque.
        // Before the panel exists the request is dropped, and the launch works out the same
        // condition for createControlPanel().
        if (m_controlPanel && m_appState)
            m_controlPanel->setOpaque(opaque || m_appState->controlPanelState()->layoutMode());
    };
    m_windows->environment().setActionPanelOpaque = [this](bool opaque) {
        // A change made before the panel exists needs no remembering, since createActionPanel()
        // reads the stored setting itself.
        if (m_actionPanel)
            m_actionPanel->setOpaque(opaque);
    };
}

QuillApplication::~QuillApplication()
{
    WindowRouter::shared().removeUrlHandler();
    if (m_tray)
        m_tray->hide();
    // The hider holds a plain pointer to the control panel's controller. Members are destroyed in
    // reverse order of declaration, so the state outlives the panels and would be left with a
    // dangling pointer.
    if (m_appState)
        m_appState->setControlPanelHider(nullptr);
    // Takes back only a controller this object registered: the create functions leave a manager
    // that already has one as it is, and that one must stay.
    if (ControlPanelManager::shared().controller() == m_controlPanel.get())
        ControlPanelManager::shared().setController(nullptr);
    // The manager also holds the state as a plain pointer, so both are withdrawn before the
    // members go.
    if (ActionPanelManager::shared().controller() == m_actionPanel.get()) {
        ActionPanelManager::shared().setController(nullptr);
        ActionPanelManager::shared().setAppState(nullptr);
    }
}

ControlPanelWindow* QuillApplication::controlPanel() const
{
    return m_controlPanel ? m_controlPanel->window() : nullptr;
}

void QuillApplication::start()
{
    // The look chosen in the settings; "system" leaves the desktop's own.
    if (const auto scheme = ColorScheme::stored(); scheme != SettingCustomColorScheme::system)
        ColorScheme::apply(scheme);
    initialise();
    // The second click of the double click that opened a menu chooses nothing in it, in every menu of the program.
    MenuOpeningClick::install();
    createTray();
    // Also covers an end that does not come through quit(), such as a direct call of
    // QCoreApplication::quit().
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QuillApplication::applicationWillTerminate);
    // With this as the context object, the launch is dropped if the application object is
    // destroyed before the event loop turns.
    QTimer::singleShot(0, this, [this] { applicationDidFinishLaunching(QCoreApplication::arguments()); });
}

void QuillApplication::initialise()
{
    // Called by start() and again by applicationDidFinishLaunching(), so that the launch also
    // works when it is called directly. A second run would replace the state that the watcher and
    // the panels point to.
    if (m_initialised)
        return;
    m_initialised = true;
    // The state gets a plain pointer to the refresher. The refresher is declared before the state
    // in the class and is therefore destroyed after it.
    m_folderTileRefresher = std::make_unique<FolderTileRefresher>();
    m_appState = std::make_unique<AppState>();
    m_appState->setFolderTileRefresher(m_folderTileRefresher.get());
    deliverPastesThrough(*m_tileRenderers, *m_appState);
    m_dragWatcher = std::make_unique<DragWatcher>(*m_appState, panelActions());
    m_appState->loadSet(1);
    m_appState->recalculatePanelSizes(std::nullopt);
    m_appState->recalculateActionPanelSizeAsync();
    m_appState->startUpdateTimer(10.0);
    // The timer fires once the event loop runs, by which time the rest of this function, with the
    // shared state and the signal connection, is done.
    if (m_env.startObserver)
        QTimer::singleShot(0, this, [this] { m_env.startObserver(); });
    // Published only after tile set 1 is loaded and the panel sizes are asked for, so code that
    // goes through the shared pointer does not meet an empty state.
    AppState::setShared(m_appState.get());
    Logger::setup();
    SystemInfo::log();

    // Ctrl+Q in any window, and a desktop's log-out (SIGTERM) or Ctrl+C in a terminal (SIGINT), end the program as
    // the tray's Quit does.
    new QuitShortcut([this] { quit(); }, this);
    // The platform may offer no termination requests; the tray and Ctrl+Q then remain as ways to
    // quit.
    if (const auto& termination = platform().termination)
        connect(termination.get(), &TerminationRequests::requested, this, &QuillApplication::quitOnSignal);
}

QStringList QuillApplication::saveBeforeQuitting()
{
    // Quitting closes the windows on screen, and a window that closes writes its frame: written here, so that a write
    // that fails is seen before the program ends.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // findChildren() searches at every depth, so it does not matter which widget inside the
        // window owns the autosave object.
        for (WindowFrameAutosave* autosave : window->findChildren<WindowFrameAutosave*>()) {
            if (window->isVisible())
                autosave->save();
            else
                autosave->flush();
        }
    }
    QStringList unsaved;
    // Comes after the window frames, so that a frame that could not be written is reported too.
    // saveFailure() is read only after saveIfUnsaved() has returned false. Stores that give the
    // same sentence are listed once, and a store destroyed in the meantime reads as null and is
    // passed over. An empty result means that nothing failed.
    for (const QPointer<DefaultsStore>& store : std::as_const(m_watchedStores))
        if (store && !store->saveIfUnsaved() && !unsaved.contains(store->saveFailure()))
            unsaved.append(store->saveFailure());
    return unsaved;
}

void QuillApplication::quit()
{
    if (m_tellingUnsaved) // Ctrl+Q again while the window says what was not saved
        return;
    if (const QStringList unsaved = saveBeforeQuitting(); !unsaved.isEmpty()) {
        // Set before the message box opens: the box runs its own event loop, in which Ctrl+Q and
        // the tray's Quit still arrive and would open a second box.
        m_tellingUnsaved = true;
        // Two failed stores give the heading and then their two sentences, each set off by a blank
        // line.
        const QString problem = tr("Quillmarsh ends without saving the latest changes to its settings.")
                                + QStringLiteral("\n\n") + unsaved.join(QStringLiteral("\n\n"));
        // Logged before the box is shown, so the reason is on record even if nobody answers it.
        LogStore::shared().append(QStringLiteral("App"), problem, QStringLiteral("Warning"));
        if (m_env.tellUnsaved)
            m_env.tellUnsaved(problem);
        else
            QMessageBox::warning(nullptr, tr("Settings could not be saved"), problem);
        // end() can return with the program still running, for instance when the environment's
        // quit does nothing; a later quit() must then work again.
        m_tellingUnsaved = false;
    }
    // Reached after a failed save as well: the failure is told but does not keep the program open.
    end();
}

void QuillApplication::quitOnSignal(int signalNumber)
{
    // Does not look at m_tellingUnsaved, so a signal that arrives while quit() waits for its
    // message box still leads to end(). Each problem gets its own log entry; for signal 15 it
    // begins "Ending on signal 15 without saving".
    for (const QString& problem : saveBeforeQuitting())
        LogStore::shared().append(
            QStringLiteral("App"),
            QStringLiteral("Ending on signal %1 without saving the latest settings: %2").arg(signalNumber).arg(problem),
            QStringLiteral("Warning"));
    end();
}

void QuillApplication::end()
{
    // QCoreApplication::quit() makes a running event loop emit aboutToQuit, which leads to
    // applicationWillTerminate(). A function given by the environment takes its place entirely.
    if (m_env.quit)
        m_env.quit();
    else
        QCoreApplication::quit();
}

void QuillApplication::reportUnreadableSettings(const QList<const DefaultsStore*>& stores)
{
    const auto& notifier = platform().notifier;
    QList<const DefaultsStore*> told;
    for (const DefaultsStore* store : stores) {
        // Null entries and stores that loaded without a problem are passed over, and a store named
        // twice in the list gives one notice.
        if (!store || told.contains(store) || store->loadProblem().isEmpty())
            continue;
        told.append(store);
        if (notifier)
            notifier->notify(tr("Settings could not be read"), store->loadProblem());
    }
}

void QuillApplication::watchSettings(const QList<DefaultsStore*>& stores)
{
    // Asks the platform for the notifier at each notice rather than keeping it; without one the
    // notice is dropped. It captures nothing, so it can serve as the slot below as well.
    const auto tell = [](const QString& summary, const QString& body) {
        if (const auto& notifier = platform().notifier)
            notifier->notify(summary, body);
    };
    for (DefaultsStore* store : stores) {
        // A second call with the same store must not connect it again, or each of its notices
        // would appear twice.
        if (!store || m_watchedStores.contains(store))
            continue;
        // Kept as a QPointer, so a store may be destroyed before this object; the loops that save
        // check for null.
        m_watchedStores.append(store);
        connect(store, &DefaultsStore::noticeForUser, this, tell);
        // Another writer's file was loaded before a write: the tile set on screen is read again where it changed
        // there (on the next turn, since the write may come from the tile set itself).
        connect(
            store, &DefaultsStore::valuesLoaded, this,
            [this](const QStringList& keys) {
                // Looks up the set on screen when the queued call arrives, not when the file was
                // loaded. If the user has changed from set 1 to set 2 in between, the key of set 2
                // is what counts.
                const DataModel* shown = m_appState ? m_appState->dataModel() : nullptr;
                if (shown && keys.contains(TilesStorageService::key(shown->set())))
                    m_appState->loadSet(shown->set());
            },
            Qt::QueuedConnection);
        // A save that failed before the connection above was made has already sent its signal, so
        // its problem is fetched here.
        if (const QString problem = store->saveProblem(); !problem.isEmpty())
            tell(tr("Settings could not be saved"), problem);
    }
}

void QuillApplication::applicationDidFinishLaunching(const QStringList& arguments)
{
    if (m_launched)
        return;
    // Does nothing after start(); it builds the state when the launch is called on its own.
    initialise();
    m_launched = true;
    QLOG_AT(GlintrowLogLevel::Debug, QStringLiteral("App"), kLaunchFunction,
            QStringLiteral("applicationDidFinishLaunching"));
    if (arguments.contains(QStringLiteral("--uitest")))
        QLOG_AT(GlintrowLogLevel::Warning, QString(), kLaunchFunction, QStringLiteral("Running in UI test mode"));
    Logger::log(QStringLiteral("Launch arguments checked."));

    // Nothing leaves the machine unless an analytics endpoint and app key are configured.
    if (const auto& analytics = platform().analytics) {
        analytics->start();
        analytics->send(QStringLiteral("app_started"));
    }

    reportUnreadableSettings({&standardDefaults(), &sharedDefaults()});
    // Connected before the migration writes to the stores, so that a save failing there already
    // reaches the user.
    watchSettings({&standardDefaults(), &sharedDefaults()});
    MigrationService().migrate();
    Logger::log(QStringLiteral("Stored data migrated."));
    // Set 1 was loaded before the migration rewrote the store: the integrity check must work on, and save, the
    // migrated set, never the stale one.
    m_appState->loadSet(1);
    IntegrityService(m_appState->dataModel()).checkIntegrity();

    // The edge tabs read the screen service: it is made with them.
    ScreenService::shared();
    if (m_env.updateTabs)
        m_env.updateTabs();
    Logger::log(QStringLiteral("Edge tabs updated."));

    // The service itself tells the user what a check found, tray or not.
    UpdateService::shared();
    Logger::log(QStringLiteral("Update service created."));

    // Must come before the panels are made: their tile grids draw with the renderers of this
    // registry.
    if (m_env.registerTileRenderers)
        m_env.registerTileRenderers();
    createActionPanel();

    ControlPanelState* panelState = m_appState->controlPanelState();
    // Written into the state before createControlPanel() is given pinned() below. The setting only
    // adds a pin: when it is off, a panel that is already pinned stays pinned.
    if (Settings::pinPanelAtLaunch.read() && !panelState->pinned())
        panelState->setPinned(true);
    // The same rule as in the setControlPanelOpaque hook: layout mode makes the panel opaque even
    // where the setting is not solid.
    const bool opaque = Settings::panelOpacity.read() == SettingPanelOpacity::solid || panelState->layoutMode();
    createControlPanel(panelState->pinned(), opaque);

    const bool firstRun = Settings::updateInfoScreenShownInVersion.read() == QLatin1String("0.0");
    // Without a tray the panel is the only way to reach the program.
    const bool noTray = m_env.trayAvailable ? !m_env.trayAvailable() : !QSystemTrayIcon::isSystemTrayAvailable();
    // One reason is enough: with the setting off and a later run, a desktop without a tray still
    // gets the panel.
    if (Settings::showPanelAtLaunch.read() || firstRun || noTray)
        m_controlPanel->show();

    // The action panel shows only during a drag: its tiles are made once the control panel is on screen.
    if (m_actionPanel) {
        // The callback runs later and may outlive the controller, so it holds a QPointer and
        // checks it.
        runAfterFirstPaint(m_controlPanel ? m_controlPanel->window() : nullptr,
                           [panel = QPointer<ActionPanelWindowController>(m_actionPanel.get())] {
                               if (panel)
                                   panel->ensureContent();
                           });
    }

    // Comes last, when the panels are made and the windows have long been registered, since links
    // from the check go through the router.
    runUpdateInfoCheck(bundleInfoValue(QStringLiteral("CFBundleShortVersionString")),
                       [](const QString& link) { WindowRouter::shared().openUrl(QUrl(link)); });
}

void QuillApplication::createActionPanel()
{
    ActionPanelManager& manager = ActionPanelManager::shared();
    // A controller that is already registered is kept, and m_actionPanel stays empty; the launch
    // tests for that before it asks for the panel's content.
    if (manager.controller())
        return;
    AppState* state = m_appState.get();
    // The controller gets a function that makes the content, not the content itself, so the tiles
    // can wait until ensureContent(). The plain state pointer holds because the state is destroyed
    // after the panels.
    m_actionPanel = std::make_unique<ActionPanelWindowController>(
        [this, state] { return new PanelActionView(state, tileGridFactory()); }, panelWidth, panelHeight, state);
    m_actionPanel->setOpaque(Settings::panelOpacity.read() == SettingPanelOpacity::solid);
    // The state goes in first, so that the manager never has a controller without the state that
    // belongs to it.
    manager.setAppState(state);
    manager.setController(m_actionPanel.get());
}

void QuillApplication::createControlPanel(bool pinned, bool opaque)
{
    ControlPanelManager& manager = ControlPanelManager::shared();
    if (manager.controller())
        return;
    AppState* state = m_appState.get();
    PanelControlView::Environment actions;
    actions.hidePanel = [state] { state->hideControlPanel(); };
    // m_controlPanel is assigned only further down, so this goes through the member at each call
    // instead of capturing a controller that does not exist yet.
    actions.setFloating = [this](bool floating) {
        if (m_controlPanel)
            m_controlPanel->setFloating(floating);
    };
    actions.openSettings = [] { WindowRouter::shared().open(WindowIds::settings); };
    // Makes a new menu for each request. The functions inside capture the state pointer by value,
    // so they do not depend on this function's locals.
    actions.makeMoreMenu = [state](QWidget* parent) -> QWidget* {
        MoreMenuView::Environment env;
        env.state = state->controlPanelState();
        env.enterLayoutMode = [state] { state->enterLayoutMode(); };
        env.openWindow = [](const QString& id) { WindowRouter::shared().open(id); };
        env.openUrl = systemUrlOpener();
        env.makeAddTileMenu = [state](QWidget* menuParent) -> QMenu* { return new AddTileMenu(state, menuParent); };
        env.makeTileClusterMenu = [state](QWidget* menuParent) -> QMenu* {
            return new TileClusterMenu(state, menuParent);
        };
        return new MoreMenuView(std::move(env), parent);
    };
    // The content function takes a copy of actions, because it may be called after this function
    // has returned.
    m_controlPanel = std::make_unique<ControlPanelWindowController>(
        [this, state, actions] { return new PanelControlView(state, actions, tileGridFactory()); }, panelWidth,
        panelHeight, state);
    m_controlPanel->setFloating(pinned);
    // Where the window manager honours size increments, dragging an edge changes the panel by
    // whole tile cells.
    m_controlPanel->window()->setSizeIncrement(PanelGeometry::cellPitch, PanelGeometry::cellPitch);
    m_controlPanel->setOpaque(opaque);
    // The destructor clears this before the controller goes, since the pointer captured here is a
    // plain one.
    m_appState->setControlPanelHider([controller = m_controlPanel.get()] { controller->hide(); });
    manager.setController(m_controlPanel.get());
}

TileGridFactory QuillApplication::tileGridFactory() const
{
    // The returned function holds plain pointers to the registry and the launcher, so it must not
    // be called after this object is gone. As the registry is not copied, renderers added after
    // this call are found too.
    return [renderers = m_tileRenderers.get(), launcher = m_dragLauncher.get()](
               AppState* state, bool allowReordering, ViewContext context, QWidget* parent) -> QWidget* {
        return new TileGrid(state, renderers, launcher, TileGrid::Options{context, allowReordering}, parent);
    };
}

void QuillApplication::applicationWillTerminate()
{
    // After quit() this is a second attempt for a store that could not be saved, which succeeds
    // if, say, the user has freed disk space while the message box was open.
    for (const QPointer<DefaultsStore>& store : std::as_const(m_watchedStores))
        if (store)
            store->saveIfUnsaved();
    Logger::log(QStringLiteral("Quillmarsh is quitting."));
}

void QuillApplication::showControlPanel()
{
    if (m_controlPanel)
        m_controlPanel->show();
}

void QuillApplication::createTray()
{
    MenuBarMenu::Environment env;
    // The tray appears before the launch has made the panel; until then this entry does nothing.
    env.showPanel = [this] { showControlPanel(); };
    env.openWindow = [](const QString& id) { WindowRouter::shared().open(id); };
    env.quit = [this] { quit(); };
    m_trayMenu = std::make_unique<MenuBarMenu>(std::move(env), platform().globalShortcut.get());

    m_tray = new QSystemTrayIcon(QIcon(QStringLiteral(":/icons/quillmarsh.svg")), this);
    m_tray->setToolTip(QStringLiteral("Quillmarsh"));
    // QSystemTrayIcon does not take ownership of its menu, so m_trayMenu keeps it alive.
    m_tray->setContextMenu(m_trayMenu.get());
    // A left click (or a double one) opens the same menu as the right button, where the tray host reports clicks:
    // the one way back to a panel that was put away.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A double click may be reported as Trigger and then DoubleClick; the visibility test
        // keeps the second report from opening the menu again at a new place. The right button
        // gives Context, which is left to Qt and the context menu set above.
        if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && m_trayMenu
            && !m_trayMenu->isVisible())
            m_trayMenu->popup(QCursor::pos());
    });
    m_tray->show();
}
