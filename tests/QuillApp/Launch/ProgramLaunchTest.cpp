// The program itself, started offscreen as a user starts it, on settings and runtime folders of the test's choosing:
// one copy per settings folder whatever the runtime folder and whatever becomes of the settings folder, a start that
// never waits on what stands in the settings file's place, settings that survive a full disk, and a run as root on a
// user's folders that works there with the user's rights and keeps its own files in its own home.
#include "Platform/DefaultsStore.h"
#include "Platform/SettingsFolderLock.h"
#include "support/PlantedLinks.h"
#include "support/PrivateDisplay.h"
#include "support/PrivateRootHome.h"
#include "support/SmallTmpfs.h"
#include "support/TemporaryAccounts.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kOtherUser = 1001;

// Folders for the program: a home with its settings folder, and a private runtime folder of its own.
struct Profile {
    QTemporaryDir home;
    QString configHome = home.filePath(QStringLiteral("config"));
    QString config() const { return configHome; }
    QString settingsFile() const { return config() + QStringLiteral("/quillmarsh/com.hollowreed.Quillmarsh.json"); }
    QString lockFile() const { return config() + QStringLiteral("/quillmarsh/quillmarsh.lock"); }
    QString runtime(const QString& name) const
    {
        const QString path = home.filePath(name);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    Profile() { QDir().mkpath(config() + QStringLiteral("/quillmarsh")); }
    // Hands everything to another user (the folders a run as that user needs).
    bool giveTo(uid_t uid) const
    {
        return QProcess::execute(QStringLiteral("chown"),
                                 {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(uid), home.path()})
               == 0;
    }
};

// One run of the program. `runtime` empty: XDG_RUNTIME_DIR unset (Qt then falls back below the profile's TMPDIR).
struct Program {
    // How the program is started: as another user, under a umask, inside a wrapper command (which runs the rest of its
    // arguments), with changes to its environment. Without a display of its own choosing it gets none, so that it
    // starts no D-Bus session bus of its own on the test's display.
    struct How {
        std::optional<uid_t> asUser;
        std::optional<int> umask;
        QStringList wrapper;
        std::function<void(QProcessEnvironment&)> environment;
    };

    QProcess process;
    QByteArray err;

    Program(const Profile& profile, const QString& runtime, std::optional<uid_t> asUser = std::nullopt,
            std::optional<int> umask = std::nullopt)
        : Program(profile, runtime, How{asUser, umask, {}, {}})
    {
    }
    Program(const Profile& profile, const QString& runtime, const How& how)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), profile.home.path());
        env.insert(QStringLiteral("TMPDIR"), profile.home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile.config());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), profile.home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), profile.home.filePath(QStringLiteral("data")));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        if (runtime.isEmpty())
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        else
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        if (how.environment)
            how.environment(env);
        process.setProcessEnvironment(env);
        QStringList command = how.wrapper;
        if (how.asUser) {
            const QString id = QString::number(*how.asUser);
            command << QStringLiteral("setpriv") << QStringLiteral("--reuid=") + id << QStringLiteral("--regid=") + id
                    << QStringLiteral("--clear-groups");
        }
        if (how.umask)
            command << QStringLiteral("/bin/sh") << QStringLiteral("-c")
                    << QStringLiteral("umask %1 && exec \"$0\"").arg(*how.umask, 3, 8, QLatin1Char('0'));
        command << QStringLiteral(QUILL_BINARY);
        process.start(command.takeFirst(), command);
        process.waitForStarted();
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    bool running() { return process.state() == QProcess::Running && !process.waitForFinished(0); }
    // Whether it ended within `timeoutMs`.
    bool ends(int timeoutMs = 20000) { return process.waitForFinished(timeoutMs); }
    // Asks it to end as a log-out does; whether it did.
    bool terminate(int timeoutMs = 10000)
    {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        return ends(timeoutMs);
    }
    QByteArray errors() { return err += process.readAllStandardError(); }
    // Waits until it has said `text` on its standard error.
    bool says(const QByteArray& text, int timeoutMs = 20000)
    {
        return waitUntil([&] { return errors().contains(text); }, timeoutMs);
    }
};

QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first launch has run once the program has written its settings file.
bool hasStarted(const Profile& profile)
{
    return waitUntil([&] { return QFileInfo(profile.settingsFile()).size() > 0; }, 20000);
}

// The first launch has written all it writes as it starts: the last of it is the version it ran.
bool hasSettled(const Profile& profile)
{
    return waitUntil([&] { return contentsOf(profile.settingsFile()).contains("updateInfoScreenShownInVersion"); },
                     20000);
}

// Whether the lock file names the program `program` as the running copy.
bool lockNames(const Profile& profile, Program& program)
{
    return contentsOf(profile.lockFile()).startsWith(QByteArray::number(program.process.processId()) + '\n');
}

// The names in a folder, whatever they are.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The user's tile sets in the profile's settings file, the file left with the given owner and mode.
bool seedSettings(const Profile& profile, uid_t owner, mode_t mode)
{
    const QByteArray name = QFile::encodeName(profile.settingsFile());
    DefaultsStore(profile.settingsFile()).setValue(QStringLiteral("tc"), QByteArray("the user's tiles"));
    return ::chown(name.constData(), owner, owner) == 0 && ::chmod(name.constData(), mode) == 0;
}

bool runsAsRootWithSetpriv()
{
    return ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}

// A private runtime folder outside any profile, for a run of the user `owner`.
QString privateFolder(const QTemporaryDir& dir, uid_t owner = 0)
{
    const QByteArray name = QFile::encodeName(dir.path());
    return ::chown(name.constData(), owner, owner) == 0 && ::chmod(name.constData(), 0700) == 0 ? dir.path()
                                                                                                : QString();
}

// The settings folder's kept copies.
QStringList keptCopies(const Profile& profile)
{
    return QDir(QFileInfo(profile.settingsFile()).absolutePath())
        .entryList({QStringLiteral("*.replaced-*"), QStringLiteral("*.unreadable-*")}, QDir::AllEntries | QDir::System);
}

// The name the user database gives `uid`, or its number where it has none.
QString nameOf(uid_t uid)
{
    const passwd* entry = ::getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

// The primary group the user database gives `uid`: the uid's own number where it has no entry.
gid_t primaryGroupOf(uid_t uid)
{
    const passwd* entry = ::getpwuid(uid);
    return entry ? entry->pw_gid : static_cast<gid_t>(uid);
}

// A profile that belongs to another user, and the runtime folder of that user's runs; needs root (as `make test`
// runs) to start the program as that user.
struct ProgramLaunchAsTheUser : ::testing::Test {
    Profile profile;
    QString runtime = profile.runtime(QStringLiteral("runtime"));
    QTemporaryDir rootsRuntimeFolder; // a run as root keeps its socket outside the user's folders
    QString rootsRuntime = privateFolder(rootsRuntimeFolder);
    void SetUp() override
    {
        if (!runsAsRootWithSetpriv())
            GTEST_SKIP() << "running the program as another user needs root and setpriv";
        ASSERT_TRUE(profile.giveTo(kOtherUser));
    }
};

} // namespace

// However the later launches find their runtime folder (another private one, none at all, or one shared with other
// users), they hand over to the copy that runs on the same settings folder and end.
TEST(ProgramLaunch, OneCopyRunsPerSettingsFolderWhateverTheRuntimeFolder)
{
    Profile profile;
    Program first(profile, profile.runtime(QStringLiteral("runtime-a")));
    ASSERT_TRUE(hasStarted(profile)) << first.errors().constData();
    const QString shared = profile.home.filePath(QStringLiteral("shared"));
    QDir().mkpath(shared);
    QFile::setPermissions(shared, QFileDevice::Permissions(0x7777)); // everyone may enter and write
    for (const QString& runtime : {profile.runtime(QStringLiteral("runtime-b")), QString(), shared}) {
        SCOPED_TRACE(runtime.isEmpty() ? "no runtime folder" : qPrintable(runtime));
        Program later(profile, runtime);
        EXPECT_TRUE(later.ends()) << "a second copy runs on the same settings";
        EXPECT_EQ(later.process.exitCode(), 0) << later.errors().constData();
        EXPECT_TRUE(first.running());
    }
}

// A run as root on the user's settings folder (sudo -E) while the user's copy runs does not become a second copy, nor
// does the user's launch while root's copy runs (told at once that it is another user's); and the lock root's copy
// leaves behind does not stop the user's next start.
TEST(ProgramLaunch, ARunAsRootBesideTheUsersCopyEnds)
{
    Profile profile;
    if (!runsAsRootWithSetpriv())
        GTEST_SKIP() << "running the program as another user needs root and setpriv";
    const QString runtime = profile.runtime(QStringLiteral("runtime-user"));
    ASSERT_TRUE(profile.giveTo(kOtherUser));
    {
        Program users(profile, runtime, kOtherUser);
        ASSERT_TRUE(hasStarted(profile)) << users.errors().constData();
        Program root(profile, profile.runtime(QStringLiteral("runtime-root")));
        EXPECT_TRUE(root.ends()) << "a run as root became a second copy";
        EXPECT_NE(root.process.exitCode(), 0);
        EXPECT_TRUE(root.errors().contains("another user")) << root.errors().constData();
        EXPECT_TRUE(users.running());
    }
    {
        Program root(profile, profile.runtime(QStringLiteral("runtime-root")));
        ASSERT_TRUE(waitUntil([&] { return lockNames(profile, root); }, 20000)) << root.errors().constData();
        QElapsedTimer clock;
        clock.start();
        Program users(profile, runtime, kOtherUser);
        EXPECT_TRUE(users.ends());
        EXPECT_LT(clock.elapsed(), 5000) << "the user's launch waited for root's copy to answer";
        EXPECT_TRUE(users.errors().contains("as another user (root, pid")) << users.errors().constData();
        EXPECT_TRUE(root.running());
        ASSERT_TRUE(root.terminate());
    }
    Program users(profile, runtime, kOtherUser);
    ASSERT_TRUE(waitUntil([&] { return lockNames(profile, users); }, 20000)) << users.errors().constData();
    Program again(profile, profile.runtime(QStringLiteral("runtime-other")), kOtherUser);
    EXPECT_TRUE(again.ends());
    EXPECT_EQ(again.process.exitCode(), 0) << again.errors().constData();
    EXPECT_TRUE(users.running());
}

// A named pipe in the settings file's place never holds the start up: it is kept aside, the program runs, ends when
// asked to, and a later launch is handed over at once.
TEST(ProgramLaunch, ANamedPipeInPlaceOfTheSettingsFileIsKeptAside)
{
    Profile profile;
    ASSERT_EQ(::mkfifo(QFile::encodeName(profile.settingsFile()).constData(), 0600), 0);
    Program first(profile, profile.runtime(QStringLiteral("runtime-a")));
    const bool started = hasStarted(profile);
    if (!started) // lets a start that waits on the pipe go on, so that the test ends
        ::close(::open(QFile::encodeName(profile.settingsFile()).constData(), O_WRONLY | O_NONBLOCK));
    ASSERT_TRUE(started) << "the start waits on the named pipe";
    const QStringList aside = QDir(profile.config() + QStringLiteral("/quillmarsh"))
                                  .entryList({QStringLiteral("*.unreadable-*")}, QDir::System);
    ASSERT_EQ(aside.size(), 1);
    Program later(profile, profile.runtime(QStringLiteral("runtime-b")));
    EXPECT_TRUE(later.ends(10000));
    EXPECT_EQ(later.process.exitCode(), 0);
    EXPECT_TRUE(first.terminate());
}

// On a full disk the settings file keeps what it held (it is never emptied), the program says so, and what it could
// not write is written as it quits once there is room again.
TEST(ProgramLaunch, OnAFullDiskTheSettingsFileKeepsItsSettings)
{
    Profile profile;
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << qPrintable(disk.problem())
                     << "; the settings store's and whole-file writes' tests inject the same failures";
    profile.configHome = disk.path();
    const QString settings = profile.settingsFile();
    QDir().mkpath(QFileInfo(settings).absolutePath());
    DefaultsStore(settings).setValue(QStringLiteral("tc"), QByteArray(6000, 't'));
    const QByteArray before = contentsOf(settings);
    ASSERT_TRUE(disk.fillLeaving(0));

    Program program(profile, profile.runtime(QStringLiteral("runtime")));
    EXPECT_TRUE(waitUntil([&] { return program.errors().contains("Could not write the settings file"); }, 20000))
        << program.errors().constData();
    ASSERT_EQ(contentsOf(settings), before);

    disk.empty();
    ASSERT_TRUE(program.terminate());
    EXPECT_EQ(program.process.exitCode(), 0);
    DefaultsStore after(settings);
    EXPECT_TRUE(after.loadProblem().isEmpty());
    EXPECT_EQ(after.dataValue(QStringLiteral("tc")), QByteArray(6000, 't'));
    EXPECT_TRUE(after.contains(QStringLiteral("updateInfoScreenShownInVersion")));
}

// A running copy that could not write its lock file (the disk full at start, the file naming a copy that was killed)
// is still found: at once by a launch with the same runtime folder, and by any launch once there is room again.
TEST(ProgramLaunch, ALockFileThatCouldNotBeWrittenStillLeadsToTheRunningCopy)
{
    Profile profile;
    SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << qPrintable(disk.problem());
    profile.configHome = disk.path();
    QDir().mkpath(QFileInfo(profile.lockFile()).absolutePath());
    {
        Program killed(profile, profile.runtime(QStringLiteral("runtime-a")));
        ASSERT_TRUE(waitUntil([&] { return lockNames(profile, killed); }, 20000)) << killed.errors().constData();
    } // killed: its lock file stays behind
    ASSERT_TRUE(disk.fillLeaving(0));
    Program running(profile, profile.runtime(QStringLiteral("runtime-a")));
    ASSERT_TRUE(waitUntil([&] { return running.errors().contains("Could not write the settings file"); }, 20000))
        << running.errors().constData();

    QElapsedTimer clock;
    clock.start();
    Program same(profile, profile.runtime(QStringLiteral("runtime-a")));
    EXPECT_TRUE(same.ends());
    EXPECT_EQ(same.process.exitCode(), 0) << same.errors().constData();
    EXPECT_LT(clock.elapsed(), 5000);

    disk.empty();
    ASSERT_TRUE(waitUntil([&] { return lockNames(profile, running); }, 10000));
    Program other(profile, profile.runtime(QStringLiteral("runtime-b")));
    EXPECT_TRUE(other.ends());
    EXPECT_EQ(other.process.exitCode(), 0) << other.errors().constData();
    EXPECT_TRUE(running.running());
}

// After a run as root has left the user's settings file root's own, the user's copy still saves: the file is replaced
// in the user's folder.
TEST_F(ProgramLaunchAsTheUser, ASettingsFileLeftByRootIsReplacedByTheUsersCopy)
{
    ASSERT_TRUE(seedSettings(profile, 0, 0644)); // root's
    Program users(profile, runtime, kOtherUser);
    ASSERT_TRUE(waitUntil(
        [&] {
            return DefaultsStore(profile.settingsFile()).contains(QStringLiteral("updateInfoScreenShownInVersion"));
        },
        20000))
        << users.errors().constData();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(profile.settingsFile()).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, kOtherUser);
    EXPECT_EQ(DefaultsStore(profile.settingsFile()).dataValue(QStringLiteral("tc")), QByteArray("the user's tiles"));
}

// A run as root with a private umask (sudo with the user's HOME) leaves every file it makes or replaces in the user's
// settings folder the user's, so that the user's next start reads its tile sets.
TEST_F(ProgramLaunchAsTheUser, ARunAsRootLeavesTheUsersSettingsFolderTheUsers)
{
    const QString settings = profile.settingsFile();
    ASSERT_TRUE(seedSettings(profile, kOtherUser, 0600)); // as the user's start with umask 077 leaves it
    {
        Program root(profile, profile.runtime(QStringLiteral("runtime-root")), std::nullopt, 077);
        ASSERT_TRUE(waitUntil(
            [&] { return DefaultsStore(settings).contains(QStringLiteral("updateInfoScreenShownInVersion")); }, 20000))
            << root.errors().constData();
        ASSERT_TRUE(root.terminate());
    }
    const QString folder = QFileInfo(settings).absolutePath();
    for (const QString& entry : entriesOf(folder)) {
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder + QLatin1Char('/') + entry).constData(), &info), 0);
        EXPECT_EQ(info.st_uid, kOtherUser) << qPrintable(entry) << " is root's";
        EXPECT_EQ(info.st_gid, primaryGroupOf(kOtherUser)) << qPrintable(entry);
    }

    Program users(profile, runtime, kOtherUser);
    ASSERT_TRUE(waitUntil([&] { return lockNames(profile, users); }, 20000)) << users.errors().constData();
    ASSERT_TRUE(users.terminate());
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.unreadable-*")}, QDir::AllEntries | QDir::System).isEmpty());
    EXPECT_EQ(DefaultsStore(settings).dataValue(QStringLiteral("tc")), QByteArray("the user's tiles"));
}

// A settings file the user may not open (root's, mode 0600) is neither moved nor written over: the user's copy starts,
// says which file it is, whose it is and the command that gives it back, and saves no settings.
TEST_F(ProgramLaunchAsTheUser, ASettingsFileTheUserMayNotOpenIsLeftAsItIs)
{
    const QString settings = profile.settingsFile();
    const QByteArray name = QFile::encodeName(settings);
    ASSERT_TRUE(seedSettings(profile, 0, 0600)); // root's, as a run as root with umask 077 left it
    const QByteArray before = contentsOf(settings);

    Program users(profile, runtime, kOtherUser);
    ASSERT_TRUE(waitUntil([&] { return users.errors().contains("sudo chown"); }, 20000)) << users.errors().constData();
    const QByteArray said = users.errors();
    EXPECT_TRUE(said.contains(name)) << said.constData();
    EXPECT_TRUE(said.contains("belongs to root")) << said.constData();
    EXPECT_TRUE(waitUntil([&] { return lockNames(profile, users); }, 20000)) << "the user's copy did not start";
    ASSERT_TRUE(users.terminate());
    EXPECT_EQ(contentsOf(settings), before);
    struct stat info {};
    ASSERT_EQ(::stat(name.constData(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(entriesOf(QFileInfo(settings).absolutePath()),
              (QStringList{QFileInfo(settings).fileName(), QFileInfo(profile.lockFile()).fileName()}));
}

// Whatever stands at the lock file's place (a folder, a link to another file of the user's), one copy runs per
// settings folder: a later launch ends, handed over where it has the running copy's runtime folder, and nothing is
// written through the link.
TEST(ProgramLaunch, WhateverStandsAtTheLockFilesPlaceOneCopyRuns)
{
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "a folder" : "a link");
        Profile profile;
        const QString precious = profile.home.filePath(QStringLiteral("precious"));
        {
            QFile f(precious);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("precious\n");
        }
        if (folder)
            ASSERT_TRUE(QDir().mkpath(profile.lockFile()));
        else
            ASSERT_TRUE(QFile::link(precious, profile.lockFile()));
        Program first(profile, profile.runtime(QStringLiteral("runtime-a")));
        ASSERT_TRUE(hasStarted(profile)) << first.errors().constData();
        Program later(profile, profile.runtime(QStringLiteral("runtime-b")));
        EXPECT_TRUE(later.ends()) << "a second copy runs on the same settings";
        // One with the same runtime folder reaches the running copy there, whatever the lock file's place holds.
        Program same(profile, profile.runtime(QStringLiteral("runtime-a")));
        EXPECT_TRUE(same.ends()) << "a second copy runs on the same settings";
        EXPECT_EQ(same.process.exitCode(), 0) << same.errors().constData();
        EXPECT_TRUE(first.running());
        EXPECT_EQ(contentsOf(precious), "precious\n");
        EXPECT_TRUE(first.terminate());
    }
}

// A run as root on the user's folders (sudo -E) whose settings file is a link the user planted, to root's own file in a
// folder of root's or to another user's settings file, neither reads nor writes the file the link names: both stay
// byte for byte and inode for inode, nothing appears beside them, and the user's own start still runs.
TEST_F(ProgramLaunchAsTheUser, ARunAsRootNeverWritesThroughALinkTheUserPlanted)
{
    PlantedLinks planted;
    ASSERT_TRUE(planted.ready());
    const std::string before = planted.snapshot();
    const QByteArray settings = QFile::encodeName(profile.settingsFile());
    const struct {
        QString target;
        QByteArray said; // what the run says of the file at start
    } cases[] = {{planted.rootsFile(), "no copy of it could be kept aside"},
                 {planted.othersFile(), "cannot be opened"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.target));
        ::unlink(settings.constData());
        ASSERT_TRUE(QFile::link(c.target, profile.settingsFile()));
        ASSERT_EQ(::lchown(settings.constData(), kOtherUser, kOtherUser), 0);
        Program root(profile, rootsRuntime);
        EXPECT_TRUE(root.says(c.said)) << root.errors().constData();
        ASSERT_TRUE(waitUntil([&] { return lockNames(profile, root); }, 20000)) << root.errors().constData();
        ASSERT_TRUE(root.terminate()); // its last save as it ends
        EXPECT_EQ(planted.snapshot(), before) << root.errors().constData();
        EXPECT_FALSE(root.errors().contains("other user's tiles"));
    }
    ::unlink(settings.constData());
    Program users(profile, runtime, kOtherUser);
    ASSERT_TRUE(waitUntil([&] { return lockNames(profile, users); }, 20000)) << users.errors().constData();
    EXPECT_TRUE(hasStarted(profile)) << users.errors().constData();
    EXPECT_EQ(planted.snapshot(), before);
}

// A run as root on the user's home keeps what it and its libraries make for themselves in its own home: with no session
// bus given, the one D-Bus starts on demand keeps its address in root's home, and the user's home holds nothing the
// user does not own.
TEST_F(ProgramLaunchAsTheUser, ARunAsRootLeavesNothingInTheUsersHomeThatTheUserDoesNotOwn)
{
    PrivateRootHome rootsHome;
    PrivateDisplay display; // D-Bus starts a session bus on demand only for a display, and it lives as long as that
    if (!rootsHome.usable() || display.display().isEmpty())
        GTEST_SKIP() << "needs unshare and Xvfb";
    Program::How how;
    how.wrapper = rootsHome.wrapper();
    how.environment = [&](QProcessEnvironment& env) {
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.display()));
        env.remove(QStringLiteral("XAUTHORITY"));
        env.insert(QStringLiteral("TMPDIR"), rootsRuntime);
    };
    {
        Program root(profile, rootsRuntime, how);
        ASSERT_TRUE(waitUntil([&] { return lockNames(profile, root); }, 20000)) << root.errors().constData();
        const auto busStarted = [&] {
            return QFileInfo::exists(rootsHome.path() + QStringLiteral("/.dbus"))
                   || QFileInfo::exists(profile.home.filePath(QStringLiteral(".dbus")));
        };
        EXPECT_TRUE(waitUntil(busStarted, 20000)) << "no session bus was started: " << root.errors().constData();
        ASSERT_TRUE(root.terminate());
    }
    EXPECT_EQ(PrivateRootHome::notOwnedBy(profile.home.path(), kOtherUser), "");
    EXPECT_TRUE(QFileInfo::exists(rootsHome.path() + QStringLiteral("/.dbus/session-bus")));
}

// A run as root on a user's home whose group is not the user's ("user:other 0750", the user not in that group) works
// there with the user's own groups, never the home's: a link the user planted at the store, to a root file of that
// group's in that group's folder, which the user cannot read, is neither read, kept aside nor written.
TEST(ProgramLaunch, ARunAsRootWorksWithTheUsersOwnGroupsNeverTheHomesGroup)
{
    if (!runsAsRootWithSetpriv() || !TemporaryAccounts::usable())
        GTEST_SKIP() << "making users and running the program as root need root, setpriv and the shadow tools";
    TemporaryAccounts accounts;
    const std::optional<gid_t> own = accounts.addGroup();
    const std::optional<gid_t> homesGroup = accounts.addGroup();
    ASSERT_TRUE(own && homesGroup);
    const std::optional<uid_t> user = accounts.addUser(*own);
    ASSERT_TRUE(user);
    Profile profile;
    QTemporaryDir rootsRuntimeFolder;
    const QString rootsRuntime = privateFolder(rootsRuntimeFolder);
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("chown"),
                          {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(*user).arg(*own), profile.home.path()}),
        0);
    const QByteArray home = QFile::encodeName(profile.home.path());
    ASSERT_EQ(::chown(home.constData(), *user, *homesGroup), 0);
    ASSERT_EQ(::chmod(home.constData(), 0750), 0);
    QTemporaryDir roots; // the group's own folder
    ASSERT_EQ(::chown(QFile::encodeName(roots.path()).constData(), 0, *homesGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(roots.path()).constData(), 0770), 0);
    const QString groupsFile = roots.filePath(QStringLiteral("group.conf"));
    {
        QFile f(groupsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the group's own file\n");
    }
    ASSERT_EQ(::chown(QFile::encodeName(groupsFile).constData(), 0, *homesGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(groupsFile).constData(), 0660), 0);
    const QByteArray settings = QFile::encodeName(profile.settingsFile());
    ASSERT_TRUE(QFile::link(groupsFile, profile.settingsFile()));
    ASSERT_EQ(::lchown(settings.constData(), *user, *own), 0);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(groupsFile).constData(), &before), 0);

    Program root(profile, rootsRuntime);
    EXPECT_TRUE(root.says("cannot be opened")) << root.errors().constData();
    ASSERT_TRUE(waitUntil([&] { return lockNames(profile, root); }, 20000)) << root.errors().constData();
    ASSERT_TRUE(root.terminate()); // its last save as it ends
    EXPECT_EQ(contentsOf(groupsFile), "the group's own file\n") << root.errors().constData();
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(groupsFile).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(entriesOf(roots.path()).join(QLatin1Char(' ')).toStdString(), "group.conf");
}

// A settings folder of root's that a group may write (2775, as a shared team profile): a run as root follows no link
// there and writes nothing there, and says why. A member of that group, a process of another user, who swaps the store
// for a link to a file only root may read after the start never gets that file read, kept aside or replaced.
TEST(ProgramLaunch, ARunAsRootWritesNothingInASettingsFolderOthersMayWrite)
{
    if (!runsAsRootWithSetpriv())
        GTEST_SKIP() << "running the program as root and another user needs root and setpriv";
    const uid_t member = TemporaryAccounts::namelessId();
    const gid_t team = static_cast<gid_t>(TemporaryAccounts::namelessId());
    Profile profile;
    const QString folder = QFileInfo(profile.settingsFile()).absolutePath();
    DefaultsStore(profile.settingsFile()).setValue(QStringLiteral("tc2"), QByteArray("root's own set 2"));
    for (const QString& reachable : {profile.home.path(), profile.config()})
        ASSERT_EQ(::chmod(QFile::encodeName(reachable).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, team), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02775), 0);
    QTemporaryDir roots; // 0700, root's
    const QString rootOnly = roots.filePath(QStringLiteral("root-only"));
    {
        QFile f(rootOnly);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("root only\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(rootOnly).constData(), 0600), 0);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(rootOnly).constData(), &before), 0);
    QTemporaryDir rootsRuntimeFolder;

    Program root(profile, privateFolder(rootsRuntimeFolder));
    EXPECT_TRUE(root.says("users other than root may put a link where it lies")) << root.errors().constData();
    EXPECT_TRUE(
        root.errors().contains(QFile::encodeName(QStringLiteral("the group %1 may write %2").arg(team).arg(folder))))
        << root.errors().constData();
    // The member swaps the store for a link, as a process of its own.
    QProcess swap;
    swap.start(QStringLiteral("setpriv"),
               {QStringLiteral("--reuid=%1").arg(member), QStringLiteral("--regid=%1").arg(team),
                QStringLiteral("--clear-groups"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                QStringLiteral("ln -s \"$0\" \"$1.new\" && mv -f \"$1.new\" \"$1\""), rootOnly,
                profile.settingsFile()});
    ASSERT_TRUE(swap.waitForFinished(10000));
    ASSERT_EQ(swap.exitCode(), 0) << swap.readAllStandardError().constData();
    ASSERT_TRUE(QFileInfo(profile.settingsFile()).isSymLink());
    ASSERT_TRUE(root.terminate()); // its last save as it ends

    EXPECT_EQ(contentsOf(rootOnly), "root only\n") << root.errors().constData();
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(rootOnly).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(entriesOf(roots.path()).join(QLatin1Char(' ')).toStdString(), "root-only");
    EXPECT_EQ(entriesOf(folder).join(QLatin1Char(' ')), QFileInfo(profile.settingsFile()).fileName());
}

// A settings file the program's user may not open gets advice that fits: the folder is named where the folder is
// what keeps the user out (root's, mode 0700, or another user's home, named as that user's, the settings folder being
// a link into it or not), and no command takes another user's file (a run as another user on this user's home, as
// `sudo -E -u other` starts it, or a hard link to a file of root's).
TEST_F(ProgramLaunchAsTheUser, TheAdviceForASettingsFileThatCannotBeOpenedFits)
{
    const QString folder = QFileInfo(profile.settingsFile()).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    const QString user = nameOf(kOtherUser);
    {
        SCOPED_TRACE("the folder is root's");
        ASSERT_TRUE(seedSettings(profile, 0, 0600));
        ASSERT_EQ(::chown(folderName.constData(), 0, 0), 0);
        ASSERT_EQ(::chmod(folderName.constData(), 0700), 0);
        Program users(profile, runtime, kOtherUser);
        ASSERT_TRUE(users.says("cannot be opened")) << users.errors().constData();
        const QByteArray said = users.errors();
        EXPECT_TRUE(said.contains(QFile::encodeName(QStringLiteral("sudo chown -R %1: %2").arg(user, folder))))
            << said.constData();
        EXPECT_TRUE(said.contains(QFile::encodeName(QStringLiteral("the folder %1 belongs to root").arg(folder))))
            << said.constData();
    }
    {
        SCOPED_TRACE("the file is another user's");
        ASSERT_EQ(::chown(folderName.constData(), kOtherUser, kOtherUser), 0);
        for (const QString& reachable : {profile.home.path(), profile.config(), folder})
            ASSERT_EQ(::chmod(QFile::encodeName(reachable).constData(), 0755), 0);
        ASSERT_TRUE(seedSettings(profile, kOtherUser, 0600));
        QTemporaryDir othersRuntime;
        Program other(profile, privateFolder(othersRuntime, PlantedLinks::otherUser), PlantedLinks::otherUser);
        ASSERT_TRUE(other.says("cannot be opened")) << other.errors().constData();
        const QByteArray said = other.errors();
        EXPECT_FALSE(said.contains("chown")) << said.constData();
        EXPECT_TRUE(said.contains(QFile::encodeName(QStringLiteral("start Quillmarsh as %1").arg(user))))
            << said.constData();
    }
    // The other user's private home (0700), with settings of that user's.
    QTemporaryDir othersHome;
    const QString othersSettings = othersHome.filePath(QStringLiteral("config/quillmarsh"));
    ASSERT_TRUE(QDir().mkpath(othersSettings));
    ASSERT_EQ(QProcess::execute(
                  QStringLiteral("chown"),
                  {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(PlantedLinks::otherUser), othersHome.path()}),
              0);
    const QString other = nameOf(PlantedLinks::otherUser);
    {
        SCOPED_TRACE("the settings lie in another user's home");
        Program::How how{kOtherUser, {}, {}, [&](QProcessEnvironment& env) {
                             env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                                        othersHome.filePath(QStringLiteral("config")));
                         }};
        Program users(profile, runtime, how);
        ASSERT_TRUE(users.says("cannot be opened")) << users.errors().constData();
        const QByteArray said = users.errors();
        EXPECT_TRUE(said.contains(QFile::encodeName(QStringLiteral("start Quillmarsh as %1 ").arg(other))))
            << said.constData();
        EXPECT_FALSE(said.contains("Quillmarsh as root")) << said.constData();
    }
    {
        SCOPED_TRACE("the settings folder is a link into another user's home");
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QFile::link(othersSettings, folder));
        ASSERT_EQ(::lchown(folderName.constData(), kOtherUser, kOtherUser), 0);
        Program users(profile, runtime, kOtherUser);
        ASSERT_TRUE(users.says("cannot be opened")) << users.errors().constData();
        const QByteArray said = users.errors();
        EXPECT_TRUE(said.contains(QFile::encodeName(
            QStringLiteral("the folder %1 belongs to %2 and does not let %3 in").arg(othersHome.path(), other, user))))
            << said.constData();
        EXPECT_TRUE(said.contains(QFile::encodeName(QStringLiteral("rm %1)").arg(folder)))) << said.constData();
        EXPECT_FALSE(said.contains("chmod")) << said.constData();
        ASSERT_TRUE(QFile::remove(folder));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chown(folderName.constData(), kOtherUser, kOtherUser), 0);
    }
    {
        SCOPED_TRACE("the settings file is a hard link to a file of root's");
        QTemporaryDir roots; // 0700
        const QString rootsFile = roots.filePath(QStringLiteral("root.conf"));
        {
            QFile f(rootsFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("root's own\n");
        }
        ASSERT_EQ(::chmod(QFile::encodeName(rootsFile).constData(), 0600), 0);
        QFile::remove(profile.settingsFile());
        ASSERT_EQ(
            ::link(QFile::encodeName(rootsFile).constData(), QFile::encodeName(profile.settingsFile()).constData()), 0);
        Program users(profile, runtime, kOtherUser);
        ASSERT_TRUE(users.says("cannot be opened")) << users.errors().constData();
        const QByteArray said = users.errors();
        EXPECT_FALSE(said.contains("chown")) << said.constData();
        EXPECT_TRUE(said.contains("hard link")) << said.constData();
        ASSERT_TRUE(users.terminate());
        EXPECT_EQ(contentsOf(rootsFile), "root's own\n");
    }
}

// Removes the settings folder (a reset) or puts a backup of it in its place.
void resetOrRestore(const Profile& profile, bool restore)
{
    const QString folder = QFileInfo(profile.settingsFile()).absolutePath();
    if (!restore) {
        ASSERT_TRUE(QDir(folder).removeRecursively());
        return;
    }
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".old")));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral(".old/") + QFileInfo(profile.settingsFile()).fileName(),
                            profile.settingsFile()));
}

// Ends the copies whose runs the test no longer needs: first those that do not hold the settings folder (each says, as
// it writes its unsaved settings, that it may not write them there), then the one the lock file names.
void endHolderLast(const Profile& profile, const QList<Program*>& copies)
{
    QList<Program*> ordered;
    for (Program* copy : copies) {
        if (!copy->running())
            continue;
        if (lockNames(profile, *copy))
            ordered.append(copy);
        else
            ordered.prepend(copy);
    }
    for (Program* copy : ordered) {
        const bool holder = lockNames(profile, *copy);
        EXPECT_TRUE(copy->terminate());
        if (!holder) {
            EXPECT_TRUE(copy->errors().contains("holds the settings folder")) << copy->errors().constData();
        }
    }
}

// A settings folder removed (a reset) or replaced (a backup put back) while a copy runs keeps one writer: a launch with
// the same runtime folder still reaches the running copy there and is handed over, and the socket stays for the next
// one; a launch with another runtime folder finds the copy that holds the folder now (the running copy, where it has
// written since and so taken it) or holds it itself, and the other copy then writes nothing there, not even as it ends,
// and says so: nothing is kept aside, nothing overwritten.
TEST(ProgramLaunch, ASettingsFolderRemovedOrReplacedWhileACopyRunsKeepsOneWriter)
{
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "a backup put in its place" : "removed");
        Profile profile;
        Program first(profile, profile.runtime(QStringLiteral("runtime-a")));
        ASSERT_TRUE(hasSettled(profile)) << first.errors().constData();
        resetOrRestore(profile, restore);
        for (int launch = 0; launch < 2; ++launch) {
            Program same(profile, profile.runtime(QStringLiteral("runtime-a")));
            EXPECT_TRUE(same.ends()) << "a second copy runs on the same settings";
            EXPECT_EQ(same.process.exitCode(), 0) << same.errors().constData();
        }
        EXPECT_TRUE(first.running());
        Program other(profile, profile.runtime(QStringLiteral("runtime-b")));
        ASSERT_TRUE(waitUntil([&] { return !other.running() || lockNames(profile, other); }, 20000))
            << other.errors().constData();
        EXPECT_EQ(other.process.exitCode(), 0) << other.errors().constData();
        EXPECT_TRUE(lockNames(profile, first) || lockNames(profile, other));
        endHolderLast(profile, {&first, &other});
        EXPECT_EQ(keptCopies(profile).join(QLatin1Char(' ')).toStdString(), "");
    }
}

// Puts the profile's configuration folder on a drive not mounted yet (a link to where it will be); answers where the
// drive's folders appear once it is mounted.
QString onADriveNotMountedYet(Profile& profile)
{
    const QString drive = profile.home.filePath(QStringLiteral("drive"));
    profile.configHome = profile.home.filePath(QStringLiteral("config-on-drive"));
    return QFile::link(drive + QStringLiteral("/config"), profile.configHome) ? drive : QString();
}

// Copies that start while the settings folder cannot be reached (a link to a drive not mounted yet) run; once it
// appears, the copy that writes first holds it (one of them, or a copy started then), and every other copy then
// writes nothing there, not even as it ends, and says so: nothing is kept aside, nothing overwritten.
TEST(ProgramLaunch, CopiesStartedBeforeTheSettingsFolderAppearsLeaveItToOneWriter)
{
    Profile profile;
    const QString drive = onADriveNotMountedYet(profile);
    ASSERT_FALSE(drive.isEmpty());
    Program a(profile, profile.runtime(QStringLiteral("runtime-a")));
    Program b(profile, profile.runtime(QStringLiteral("runtime-b")));
    for (Program* early : {&a, &b})
        ASSERT_TRUE(early->says("Could not write the settings file")) << early->errors().constData();

    ASSERT_TRUE(QDir().mkpath(drive + QStringLiteral("/config"))); // the drive is mounted
    Program c(profile, profile.runtime(QStringLiteral("runtime-c")));
    ASSERT_TRUE(waitUntil([&] { return !c.running() || lockNames(profile, c); }, 20000)) << c.errors().constData();
    EXPECT_EQ(c.process.exitCode(), 0) << c.errors().constData(); // handed over, where it does not hold the folder
    EXPECT_TRUE(lockNames(profile, a) || lockNames(profile, b) || lockNames(profile, c));
    ASSERT_TRUE(hasSettled(profile));
    endHolderLast(profile, {&a, &b, &c});
    EXPECT_EQ(keptCopies(profile).join(QLatin1Char(' ')).toStdString(), "");
}

// A settings folder that appears after a copy started (a link to a drive mounted later) holds the user's store: the
// copy loads it before it writes anything, so the user's tile sets stay, and nothing is kept aside.
TEST(ProgramLaunch, ASettingsFolderThatAppearsAfterTheStartKeepsTheUsersTileSets)
{
    Profile profile;
    const QString drive = onADriveNotMountedYet(profile);
    ASSERT_FALSE(drive.isEmpty());
    Program early(profile, profile.runtime(QStringLiteral("runtime-a")));
    ASSERT_TRUE(early.says("Could not write the settings file")) << early.errors().constData();

    // Mounted, with the user's settings on it: they appear at once.
    const QString mounting = profile.home.filePath(QStringLiteral("mounting"));
    ASSERT_TRUE(QDir().mkpath(mounting + QStringLiteral("/config/quillmarsh")));
    DefaultsStore(mounting + QStringLiteral("/config/quillmarsh/") + QFileInfo(profile.settingsFile()).fileName())
        .setValue(QStringLiteral("tc2"), QByteArray("the user's set 2"));
    ASSERT_TRUE(QDir().rename(mounting, drive));
    ASSERT_TRUE(early.terminate()); // its unsaved settings, written as it ends
    EXPECT_TRUE(early.errors().contains("this copy loaded it")) << early.errors().constData();
    DefaultsStore after(profile.settingsFile());
    EXPECT_EQ(after.dataValue(QStringLiteral("tc2")), QByteArray("the user's set 2"));
    EXPECT_TRUE(after.contains(QStringLiteral("updateInfoScreenShownInVersion")));
    EXPECT_EQ(keptCopies(profile).join(QLatin1Char(' ')).toStdString(), "");
}

// A copy whose settings folder another copy took while it ran (the folder was removed, a backup put back, and a copy
// with another runtime folder took it) writes nothing over that copy's store once that copy has quit: it loads the
// store first, so the tile sets the other copy kept stay, and nothing is kept aside.
TEST(ProgramLaunch, ACopyRefusedWhileAnotherHeldTheFolderNeverWritesItsStaleSetsOverTheOthers)
{
    Profile profile;
    DefaultsStore(profile.settingsFile()).setValue(QStringLiteral("tc2"), QByteArray("the first copy's set 2"));
    Program first(profile, profile.runtime(QStringLiteral("runtime-a")));
    ASSERT_TRUE(hasSettled(profile)) << first.errors().constData();
    resetOrRestore(profile, false);
    const QString backup = profile.home.filePath(QStringLiteral("backup"));
    ASSERT_TRUE(QDir().mkpath(backup));
    DefaultsStore(backup + QLatin1Char('/') + QFileInfo(profile.settingsFile()).fileName())
        .setValue(QStringLiteral("tc2"), QByteArray("the backup's set 2"));
    ASSERT_TRUE(QDir().rename(backup, QFileInfo(profile.settingsFile()).absolutePath())); // put back
    {
        Program second(profile, profile.runtime(QStringLiteral("runtime-b")));
        ASSERT_TRUE(waitUntil([&] { return lockNames(profile, second); }, 20000)) << second.errors().constData();
        ASSERT_TRUE(hasSettled(profile));
        Program same(profile, profile.runtime(QStringLiteral("runtime-a"))); // shows the first copy
        EXPECT_TRUE(same.ends());
        ASSERT_TRUE(second.terminate());
    }
    ASSERT_TRUE(first.terminate()); // its last save as it ends, once it holds the folder
    EXPECT_TRUE(first.errors().contains("this copy loaded it")) << first.errors().constData();
    EXPECT_EQ(DefaultsStore(profile.settingsFile()).dataValue(QStringLiteral("tc2")), QByteArray("the backup's set 2"))
        << first.errors().constData();
    EXPECT_EQ(keptCopies(profile).join(QLatin1Char(' ')).toStdString(), "");
}

// On a network home whose file system locks only a file open for writing (NFS), or keeps no locks at all (NFS without
// its lock service), one copy runs per settings folder: a later launch with another runtime folder hands over to the
// running copy. Where no lock holds, a lock file made with O_EXCL names the host and the running copy; one left by a
// copy of this host that has ended is removed, and one of another host is believed: the launch ends at once and names
// that host and the file to remove.
TEST(ProgramLaunch, OnANetworkHomeOneCopyRunsPerSettingsFolder)
{
    const auto asNfs = [](const char* mode) {
        return [mode](QProcessEnvironment& env) {
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FLOCK_AS_NFS));
            env.insert(QStringLiteral("QUILL_FLOCK_AS"), QLatin1String(mode));
            // A program built with AddressSanitizer lets the preloaded library come first.
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        };
    };
    for (const char* mode : {"nfs", "nolocks"}) {
        SCOPED_TRACE(mode);
        Profile profile;
        const Program::How how{{}, {}, {}, asNfs(mode)};
        Program first(profile, profile.runtime(QStringLiteral("runtime-a")), how);
        ASSERT_TRUE(hasStarted(profile)) << first.errors().constData();
        Program later(profile, profile.runtime(QStringLiteral("runtime-b")), how);
        EXPECT_TRUE(later.ends()) << "a second copy runs on the same settings: " << later.errors().constData();
        EXPECT_EQ(later.process.exitCode(), 0) << later.errors().constData();
        EXPECT_TRUE(first.running());
        const QString exclusive = profile.lockFile() + QStringLiteral(".exclusive");
        if (QLatin1String(mode) == QLatin1String("nfs")) {
            EXPECT_FALSE(QFileInfo::exists(exclusive));
            continue;
        }
        EXPECT_TRUE(contentsOf(exclusive).startsWith(QFile::encodeName(SettingsFolderLock::hostName()) + '\n'
                                                     + QByteArray::number(first.process.processId()) + '\n'));
        ASSERT_TRUE(first.terminate());
        EXPECT_FALSE(QFileInfo::exists(exclusive)) << "the lock file stays after its copy ended";

        // Left by a copy of this host that was killed: removed, and the launch runs.
        {
            Program killed(profile, profile.runtime(QStringLiteral("runtime-a")), how);
            ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(exclusive) && hasSettled(profile); }, 20000));
        }
        Program next(profile, profile.runtime(QStringLiteral("runtime-c")), how);
        EXPECT_TRUE(waitUntil(
            [&] { return contentsOf(exclusive).contains('\n' + QByteArray::number(next.process.processId()) + '\n'); },
            20000))
            << next.errors().constData();
        ASSERT_TRUE(next.terminate());

        // Another host's: believed.
        {
            QFile f(exclusive);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("elsewhere.example\n4242\n1\n/run/user/1000/quillmarsh.socket\n");
        }
        QElapsedTimer clock;
        clock.start();
        Program refused(profile, profile.runtime(QStringLiteral("runtime-d")), how);
        EXPECT_TRUE(refused.ends());
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(refused.process.exitCode(), 1);
        const QByteArray said = refused.errors();
        EXPECT_TRUE(said.contains("on the host elsewhere.example (pid 4242)")) << said.constData();
        EXPECT_TRUE(said.contains("rm " + QFile::encodeName(exclusive))) << said.constData();
    }
}

// Without a settings folder (a service account whose home is "/") nothing is locked and no lock file is made anywhere
// else: copies of two such users run side by side rather than refusing each other.
TEST(ProgramLaunch, WithoutASettingsFolderNothingIsLockedOrMadeElsewhere)
{
    if (!runsAsRootWithSetpriv())
        GTEST_SKIP() << "running the program as other users needs root and setpriv";
    const auto homeless = [](QProcessEnvironment& env) {
        env.insert(QStringLiteral("HOME"), QStringLiteral("/"));
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    };
    Profile first;
    const QString firstRuntime = first.runtime(QStringLiteral("runtime"));
    ASSERT_TRUE(first.giveTo(kOtherUser));
    Profile second;
    const QString secondRuntime = second.runtime(QStringLiteral("runtime"));
    ASSERT_TRUE(second.giveTo(PlantedLinks::otherUser));
    // A copy that runs listens in its runtime folder.
    const auto listens = [](const QString& runtime) {
        return waitUntil([&] { return !QDir(runtime).entryList({QStringLiteral("*.socket")}, QDir::System).isEmpty(); },
                         20000);
    };
    Program one(first, firstRuntime, Program::How{kOtherUser, {}, {}, homeless});
    ASSERT_TRUE(listens(firstRuntime)) << one.errors().constData();
    Program two(second, secondRuntime, Program::How{PlantedLinks::otherUser, {}, {}, homeless});
    EXPECT_TRUE(listens(secondRuntime)) << two.errors().constData();
    EXPECT_TRUE(one.running());
    EXPECT_TRUE(two.running());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/quillmarsh.lock")));
}
