#include "QuillApp/QuillApplication.h"

#include "Features/ControlPanel/ControlPanelWindow.h"
#include "Features/Tiles/TileRendererRegistry.h"
#include "Model/AppState.h"
#include "Model/ControlPanelState.h"
#include "Model/Settings.h"
#include "Platform/MainBundle.h"
#include "Platform/PlatformServices.h"
#include "QuillApp/MenuBarMenu.h"
#include "QuillApp/SceneWindows.h"
#include "QuillApp/UpdateInfoCheck.h"
#include "Services/Log.h"
#include "Services/IntegrityService.h"
#include "Services/Logger.h"
#include "Services/MigrationService.h"
#include "Services/ScreenService.h"
#include "Services/SystemInformation.h"
#include "Services/UpdateService.h"
#include "Services/WindowRouter.h"
#include "Views/Shared/QtDragLauncher.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

namespace {
const QString kLaunchFunction = QStringLiteral("applicationDidFinishLaunching(_:)");
} // namespace

QuillApplication::QuillApplication(QObject* parent)
    : QObject(parent), m_windows(std::make_unique<SceneWindows>()),
      m_tileRenderers(std::make_unique<TileRendererRegistry>()), m_dragLauncher(std::make_unique<QtDragLauncher>())
{
    m_hooks.registerTileRenderers = [this] { ::registerTileRenderers(*m_tileRenderers, m_dragLauncher.get()); };
    m_windows->registerWith(WindowRouter::shared());
    WindowRouter::shared().installUrlHandler();
}

QuillApplication::~QuillApplication()
{
    WindowRouter::shared().removeUrlHandler();
    if (m_tray)
        m_tray->hide();
    if (m_appState)
        m_appState->setControlPanelHider(nullptr);
}

void QuillApplication::start()
{
    initialise();
    createTray();
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QuillApplication::applicationWillTerminate);
    QTimer::singleShot(0, this, [this] { applicationDidFinishLaunching(QCoreApplication::arguments()); });
}

void QuillApplication::initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    m_appState = std::make_unique<AppState>();
    m_appState->loadSet(1);
    m_appState->recalculatePanelSizes(std::nullopt);
    m_appState->recalculateActionPanelSizeAsync();
    m_appState->startUpdateTimer(10.0);
    if (m_hooks.startObserver)
        QTimer::singleShot(0, this, [this] { m_hooks.startObserver(); });
    AppState::setShared(m_appState.get());
    Logger::setup();
    SystemInfo::log();
}

void QuillApplication::applicationDidFinishLaunching(const QStringList& arguments)
{
    if (m_launched)
        return;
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

    MigrationService().migrate();
    Logger::log(QStringLiteral("Stored data migrated."));
    // Set 1 was loaded before the migration rewrote the store: the integrity check must work on, and save, the
    // migrated set, never the stale one.
    m_appState->loadSet(1);
    IntegrityService(m_appState.get()).checkIntegrity();

    // The edge tabs read the screen service: it is made with them.
    ScreenService::shared();
    if (m_hooks.updateTabs)
        m_hooks.updateTabs();
    Logger::log(QStringLiteral("Edge tabs updated."));

    UpdateService::shared();
    if (const auto& updater = platform().updater) {
        connect(updater.get(), &Updater::updateFound, this, [this](const QString& version) {
            if (m_tray && m_tray->isVisible())
                m_tray->showMessage(QStringLiteral("Quillmarsh"),
                                    QStringLiteral("Quillmarsh %1 is available.").arg(version));
        });
    }
    Logger::log(QStringLiteral("Update service created."));

    if (m_hooks.registerTileRenderers)
        m_hooks.registerTileRenderers();
    if (m_hooks.createActionPanel)
        m_hooks.createActionPanel();

    ControlPanelState* panelState = m_appState->controlPanelState();
    if (Settings::pinPanelAtLaunch.read() && !panelState->pinned())
        panelState->setPinned(true);
    const bool opaque = Settings::panelOpacity.read() == SettingPanelOpacity::solid || panelState->layoutMode();
    createControlPanel(panelState->pinned(), opaque);

    const bool firstRun = Settings::updateInfoScreenShownInVersion.read() == QLatin1String("0.0");
    // Without a tray the panel is the only way to reach the program.
    const bool noTray = m_hooks.trayAvailable ? !m_hooks.trayAvailable() : !QSystemTrayIcon::isSystemTrayAvailable();
    if (Settings::showPanelAtLaunch.read() || firstRun || noTray)
        m_controlPanel->present();

    runUpdateInfoCheck(bundleInfoValue(QStringLiteral("CFBundleShortVersionString")),
                       [](const QString& link) { WindowRouter::shared().openUrl(QUrl(link)); });
}

void QuillApplication::createControlPanel(bool pinned, bool opaque)
{
    if (m_controlPanel)
        return;
    m_controlPanel = std::make_unique<ControlPanelWindow>();
    m_controlPanel->resize(panelWidth, panelHeight);
    m_controlPanel->setWindowFlag(Qt::WindowStaysOnTopHint, pinned);
    m_controlPanel->setSizeIncrement(gridCell, gridCell);
    m_controlPanel->setProperty("opaque", opaque);
    m_appState->setControlPanelHider([panel = m_controlPanel.get()] { panel->hide(); });
}

void QuillApplication::applicationWillTerminate()
{
    Logger::log(QStringLiteral("Quillmarsh is quitting."));
}

void QuillApplication::showControlPanel()
{
    ControlPanelWindow* panel = m_controlPanel.get();
    if (!panel)
        return;
    if (panel->isMinimized())
        panel->setWindowState(panel->windowState() & ~Qt::WindowMinimized);
    // Unmapped behind our back (another desktop, a window manager's hide): map it again.
    if (panel->isVisible() && panel->windowHandle() && !panel->windowHandle()->isExposed())
        panel->hide();
    panel->present();
}

void QuillApplication::createTray()
{
    MenuBarActions actions;
    actions.showPanel = [this] { showControlPanel(); };
    actions.openWindow = [](const QString& id) { WindowRouter::shared().open(id); };
    actions.quit = [] { QCoreApplication::quit(); };
    m_trayMenu.reset(createMenuBarMenu(actions, platform().globalShortcut.get()));

    m_tray = new QSystemTrayIcon(QIcon(QStringLiteral(":/icons/quillmarsh.svg")), this);
    m_tray->setToolTip(QStringLiteral("Quillmarsh"));
    m_tray->setContextMenu(m_trayMenu.get());
    m_tray->show();
}
