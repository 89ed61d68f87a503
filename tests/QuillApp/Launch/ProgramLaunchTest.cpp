// The program itself, started offscreen as a user starts it, on settings and runtime folders of the test's choosing:
// one copy per settings folder whatever the runtime folder, a start that never waits on what stands in the settings
// file's place, and settings that survive a full disk and a run as root.
#include "Platform/DefaultsStore.h"
#include "support/SmallTmpfs.h"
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
#include <memory>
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
    QProcess process;
    QByteArray err;

    Program(const Profile& profile, const QString& runtime, std::optional<uid_t> asUser = std::nullopt,
            std::optional<int> umask = std::nullopt)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), profile.home.path());
        env.insert(QStringLiteral("TMPDIR"), profile.home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile.config());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), profile.home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), profile.home.filePath(QStringLiteral("data")));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (runtime.isEmpty())
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        else
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        process.setProcessEnvironment(env);
        if (asUser) {
            const QString id = QString::number(*asUser);
            process.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                                                      QStringLiteral("--clear-groups"), QStringLiteral(QUILL_BINARY)});
        } else if (umask) {
            process.start(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"),
                           QStringLiteral("umask %1 && exec \"$0\"").arg(*umask, 3, 8, QLatin1Char('0')),
                           QStringLiteral(QUILL_BINARY)});
        } else {
            process.start(QStringLiteral(QUILL_BINARY), {});
        }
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

// A profile that belongs to another user, and the runtime folder of that user's runs; needs root (as `make test`
// runs) to start the program as that user.
struct ProgramLaunchAsTheUser : ::testing::Test {
    Profile profile;
    QString runtime = profile.runtime(QStringLiteral("runtime"));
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
        EXPECT_EQ(info.st_gid, kOtherUser) << qPrintable(entry);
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
// settings folder: a later launch with another runtime folder ends, and nothing is written through the link.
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
        EXPECT_TRUE(first.running());
        EXPECT_EQ(contentsOf(precious), "precious\n");
        EXPECT_TRUE(first.terminate());
    }
}
