#include "Platform/Linux/LinuxPlatform.h"

#include "Platform/DefaultsStore.h"
#include "Platform/Linux/DBusFileManagerRevealer.h"
#include "Platform/Linux/DesktopNotifier.h"
#include "Platform/Linux/FeedUpdater.h"
#include "Platform/Linux/HttpAnalyticsClient.h"
#include "Platform/Linux/LinuxBookmarks.h"
#include "Platform/Linux/QProcessScriptLauncher.h"
#include "Platform/Linux/QtFileChooser.h"
#include "Platform/Linux/QtSoundPlayer.h"
#include "Platform/Linux/UnixTerminationSignals.h"
#include "Platform/Linux/X11/X11Connection.h"
#include "Platform/Linux/X11/X11GlobalInputMonitor.h"
#include "Platform/Linux/X11/X11GlobalShortcut.h"
#include "Platform/Linux/X11/X11WindowHints.h"
#include "Platform/Linux/X11/XdndEnterWatch.h"
#include "Platform/Linux/X11/XdndFinishWatch.h"
#include "Platform/Linux/X11/XdndRequestGuard.h"
#include "Platform/Linux/XdgAutostart.h"
#include "Platform/LogStore.h"
#include "Platform/MainBundle.h"
#include "Platform/PlatformServices.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <QVersionNumber>

namespace {

// The desktop-wide layers need the X server: on a pure Wayland session they stay empty (on a server without XInput 2
// the input monitor does), so drag watching, the edge tabs and the "showPanel" shortcut are off and the rest works;
// one line says why. On the XWayland of a Wayland session they see X11 programs only, and the compositor may put
// the program's windows where it chooses: the edge tabs are off there, and one line says what else is limited.
void installX11Layers(PlatformServices& p)
{
    if (p.globalInput && p.globalShortcut && p.windowHints)
        return;
    QString problem;
    std::shared_ptr<X11Connection> connection;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        problem = QStringLiteral("the display is not an X11 one (%1)").arg(QGuiApplication::platformName());
    else
        connection = X11Connection::open(&problem);
    if (!connection) {
        LogStore::shared().append(
            QStringLiteral("Input"),
            QStringLiteral("Global drag watching, the edge tabs and the showPanel shortcut are off: %1.").arg(problem),
            QStringLiteral("Warning"));
        return;
    }
    // Without XInput 2 nothing sees drags in other programs; the shortcut still works.
    if (!p.globalInput && !(p.globalInput = X11GlobalInputMonitor::create(connection, &problem)))
        LogStore::shared().append(QStringLiteral("Input"),
                                  QStringLiteral("Global drag watching and the edge tabs are off: %1.").arg(problem),
                                  QStringLiteral("Warning"));
    p.waylandSession = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (p.waylandSession)
        LogStore::shared().append(
            QStringLiteral("Input"),
            QStringLiteral("Running on XWayland in a Wayland session: drags are seen in X11 programs only, the "
                           "showPanel shortcut works only while an X11 window has the keyboard focus, the compositor "
                           "may place the action panel and the subfolder menus where it chooses, and the edge tabs "
                           "are off."));
    if (!p.globalShortcut)
        p.globalShortcut = std::make_shared<X11GlobalShortcut>(connection, sharedDefaults());
    if (!p.windowHints)
        p.windowHints = std::make_shared<X11WindowHints>(connection);
}

} // namespace

void installLinuxPlatform()
{
    PlatformServices& p = platform();
    const QString version = bundleInfoValue(QStringLiteral("CFBundleShortVersionString"));
    if (!p.bookmarks)
        p.bookmarks = std::make_shared<LinuxBookmarks>();
    if (!p.fileChooser)
        p.fileChooser = std::make_shared<QtFileChooser>();
    if (!p.sound)
        p.sound = std::make_shared<QtSoundPlayer>();
    if (!p.fileManager)
        p.fileManager = std::make_shared<DBusFileManagerRevealer>();
    if (!p.updater)
        p.updater = std::make_shared<FeedUpdater>(FeedUpdater::configurationFromEnvironment(),
                                                  QVersionNumber::fromString(version));
    if (!p.scriptLauncher)
        p.scriptLauncher = std::make_shared<QProcessScriptLauncher>();
    if (!p.analytics)
        p.analytics =
            std::make_shared<HttpAnalyticsClient>(HttpAnalyticsClient::configurationFromEnvironment(), version);
    if (!p.loginItem)
        p.loginItem = std::make_shared<XdgAutostart>(QCoreApplication::applicationFilePath());
    if (!p.notifier)
        p.notifier = std::make_shared<DesktopNotifier>();
    // SIGTERM (log-out) and SIGINT (Ctrl+C) become requests to quit, which the program answers as its Quit.
    if (!p.termination)
        p.termination = std::make_shared<UnixTerminationSignals>();
    if (!p.dragRequestGuards)
        p.dragRequestGuards = std::make_shared<XdndRequestGuards>();
    if (!p.dropFinishReports)
        p.dropFinishReports = XdndFinishWatch::install();
    if (!p.incomingDrags)
        p.incomingDrags = XdndEnterWatch::install();
    installX11Layers(p);
}
