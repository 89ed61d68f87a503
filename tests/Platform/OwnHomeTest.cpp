#include "Platform/OwnHome.h"
#include "support/PrivateRootHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

// A run as root on a user's home (sudo -E) keeps what Qt makes for itself in root's own home: the file dialog's
// history (QtProject.conf) goes there, and the user's home holds nothing the user does not own.
TEST(OwnHome, ARunAsRootKeepsTheFileDialogsHistoryInItsOwnHome)
{
    PrivateRootHome rootsHome;
    if (!rootsHome.usable())
        GTEST_SKIP() << "needs root and unshare";
    constexpr uid_t user = 1001;
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(config));
    ASSERT_EQ(QProcess::execute(QStringLiteral("chown"),
                                {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(user), home.path()}),
              0);
    QTemporaryDir runtime; // root's own, outside the user's home

    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("TMPDIR"), runtime.path());
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    helper.setProcessEnvironment(env);
    QStringList command = rootsHome.wrapper();
    command << QStringLiteral(OWN_HOME_HELPER);
    helper.start(command.takeFirst(), command);
    ASSERT_TRUE(helper.waitForFinished(30000));
    ASSERT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().constData();

    EXPECT_EQ(PrivateRootHome::notOwnedBy(home.path(), user), "");
    EXPECT_TRUE(QFileInfo::exists(rootsHome.path() + QStringLiteral("/.config/QtProject.conf")));
}
