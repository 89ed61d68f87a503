/*
 * Runs the real installLinuxPlatform() on the shared platform() object, then checks which layers
 * it has set and what its login item writes to disk. Each test points XDG_CONFIG_HOME at a
 * temporary folder before installing, so that the autostart entry lands there and not in the
 * user's own settings, and puts the old value back at the end.
 */
#include "Platform/Linux/LinuxPlatform.h"
#include "Platform/Linux/XdgAutostart.h"
#include "Platform/LoginItem.h"
#include "Platform/PlatformServices.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(LinuxPlatform, InstallsEveryLayerThatNeedsNoXServer)
{
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    installLinuxPlatform();
    PlatformServices& p = platform();
    const std::pair<const char*, bool> layers[] = {
        {"bookmarks", bool(p.bookmarks)},     {"fileChooser", bool(p.fileChooser)},
        {"fileManager", bool(p.fileManager)}, {"sound", bool(p.sound)},
        {"updater", bool(p.updater)},         {"analytics", bool(p.analytics)},
        {"loginItem", bool(p.loginItem)},     {"scriptLauncher", bool(p.scriptLauncher)},
        {"notifier", bool(p.notifier)},       {"termination", bool(p.termination)},
    };
    for (const auto& [name, set] : layers)
        EXPECT_TRUE(set) << name;
    // The signals' handlers go with the layer.
    p.termination.reset();
    // A variable that was not set comes back as an empty one, which the XDG rules treat alike.
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST(LinuxPlatform, LaunchAtLoginStartsTheProgramThatIsRunningWhereverItLies)
{
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    installLinuxPlatform();
    ASSERT_TRUE(platform().loginItem);
    QString error;
    ASSERT_TRUE(platform().loginItem->setEnabled(true, &error)) << qPrintable(error);

    QFile entry(config.filePath(QStringLiteral("autostart/") + XdgAutostart::fileName));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // This very executable, by its real path: an installed program writes its installed path, a built one its path
    // in the build folder.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // canonicalFilePath() is empty when the path does not resolve, and there would be nothing to
    // compare with.
    ASSERT_FALSE(self.isEmpty());
    // The line breaks on both sides make this a match of one whole line: neither a "TryExec=" line
    // nor an Exec line with further arguments would pass.
    EXPECT_TRUE(entry.readAll().contains(
        (QStringLiteral("\nExec=") + XdgAutostart::quoteExecArgument(self) + QLatin1Char('\n')).toUtf8()));
    qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace
