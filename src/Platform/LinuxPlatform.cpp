/*
 * Fills the empty places among the shared platform services with the Linux implementations. A
 * service that is already set stays, so a caller can put its own in place beforehand, and a second
 * call replaces nothing.
 */
#include "Platform/LinuxPlatform.h"

#include "Platform/DBusFileManagerRevealer.h"
#include "Platform/FeedUpdater.h"
#include "Platform/HttpAnalyticsClient.h"
#include "Platform/LinuxBookmarks.h"
#include "Platform/MainBundle.h"
#include "Platform/PlatformServices.h"
#include "Platform/QProcessScriptLauncher.h"
#include "Platform/QtFileChooser.h"
#include "Platform/QtSoundPlayer.h"
#include "Platform/XdgAutostart.h"

#include <QCoreApplication>

#include <QVersionNumber>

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
    // The updater gets the version parsed into numbers, so that 1.10 ranks above 1.9; analytics
    // gets the text as it was read.
    if (!p.updater)
        p.updater = std::make_shared<FeedUpdater>(FeedUpdater::configurationFromEnvironment(),
                                                  QVersionNumber::fromString(version));
    if (!p.scriptLauncher)
        p.scriptLauncher = std::make_shared<QProcessScriptLauncher>();
    if (!p.analytics)
        p.analytics = std::make_shared<HttpAnalyticsClient>(HttpAnalyticsClient::configurationFromEnvironment(), version);
    // The application object must exist by now, as the program's path comes from it. With no
    // folder given, the entry goes to the user's own autostart folder.
    if (!p.loginItem)
        p.loginItem = std::make_shared<XdgAutostart>(QCoreApplication::applicationFilePath());
}
