#include "Platform/SingleInstance.h"

#include "Platform/LogStore.h"

#include "support/LogLines.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The lock the copies of these tests share: beside the socket of the first.
QString lockFor(const QString& socket)
{
    return socket + QStringLiteral(".lock");
}

// A later copy runs in its own process; here it claims from a thread of its own while the first copy serves.
SingleInstance::Role claimElsewhere(const QString& path,
                                    const SingleInstance::Options& options = SingleInstance::Options())
{
    std::atomic<int> role{-1};
    QThread* thread = QThread::create([&] {
        SingleInstance later(lockFor(path), path + QStringLiteral(".later"), options);
        role = static_cast<int>(later.claim());
    });
    thread->start();
    waitUntil([&] { return thread->isFinished(); }, 10000);
    thread->wait();
    delete thread;
    return static_cast<SingleInstance::Role>(role.load());
}
// A copy of the program in a process of its own (tests/helpers/single_instance_helper.cpp).
struct Copy {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    Copy(const QString& lock, const QString& socket, int handOverMs, int busyMs = 0)
    {
        process->start(QStringLiteral(SINGLE_INSTANCE_HELPER),
                       {lock, socket, QString::number(handOverMs), QString::number(busyMs)});
        process->waitForStarted();
    }
    Copy(const QString& socket, int handOverMs, int busyMs = 0) : Copy(lockFor(socket), socket, handOverMs, busyMs) {}
    ~Copy()
    {
        signal(SIGCONT);
        process->kill();
        process->waitForFinished();
    }
    QByteArray output() { return out += process->readAllStandardOutput(); }
    bool says(const QByteArray& text, int timeoutMs = 10000)
    {
        return waitUntil([&] { return output().contains(text); }, timeoutMs);
    }
    // Waits until the copy ends and answers all it printed.
    QByteArray result()
    {
        process->waitForFinished(30000);
        return output();
    }
    // Only while it runs: an ended process's id reads 0, and kill(0, ...) would signal every test of the group.
    void signal(int number) const
    {
        if (const auto pid = static_cast<pid_t>(process->processId()); pid > 0)
            ::kill(pid, number);
    }
    QByteArray out;
};

// Copies of the program on one socket; the first has claimed it.
struct SingleInstanceCopies : ::testing::Test {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance.socket"));
    std::unique_ptr<Copy> first;
    void startFirst(int busyMs = 0)
    {
        first = std::make_unique<Copy>(path, 1000, busyMs);
        ASSERT_TRUE(first->says("primary"));
    }
};
} // namespace

// A running copy that does not answer (frozen) keeps its place: a later copy asks for a while, then ends with a
// message naming the running copy; it never becomes a second running copy. Once the first answers again, a later copy
// hands over to it.
TEST_F(SingleInstanceCopies, AFrozenRunningCopyIsNeverReplaced)
{
    startFirst();
    first->signal(SIGSTOP);

    Copy later(path, 3000);
    const QByteArray refused = later.result();
    // Said on failure: whether the first copy still runs, and what the later one logged (why it took the lock).
    EXPECT_TRUE(refused.startsWith("refused: "))
        << refused.constData() << "the first copy "
        << (first->process->state() == QProcess::Running ? "runs" : "has ended")
        << "; the later one logged: " << later.process->readAllStandardError().constData();
    EXPECT_TRUE(refused.contains("pid " + QByteArray::number(first->process->processId())));
    EXPECT_TRUE(refused.contains(QFile::encodeName(lockFor(path))));
    EXPECT_EQ(later.process->exitCode(), 1);

    first->signal(SIGCONT);
    EXPECT_EQ(Copy(path, 3000).result(), "handed-over\n");
    EXPECT_TRUE(first->says("shown"));
}

// A copy still busy starting (before its event loop runs) is waited for, not replaced.
TEST_F(SingleInstanceCopies, ALaterCopyWaitsForASlowStart)
{
    startFirst(4000);
    EXPECT_EQ(Copy(path, 15000).result(), "handed-over\n");
    EXPECT_TRUE(first->says("shown"));
}

// A copy that was killed leaves its lock and socket behind; the next start runs.
TEST_F(SingleInstanceCopies, ACopyThatWasKilledIsFollowedByTheNextStart)
{
    startFirst();
    first->signal(SIGKILL);
    first->process->waitForFinished();
    Copy next(path, 1000);
    EXPECT_TRUE(next.says("primary"));
}

// The lock belongs to the settings folder: copies whose runtime folders differ (another private one, or none at all)
// still find the running copy through the lock file and hand over to it.
TEST_F(SingleInstanceCopies, CopiesWithOtherRuntimeFoldersHandOverToTheRunningCopy)
{
    startFirst();
    QTemporaryDir otherRuntime;
    EXPECT_EQ(Copy(lockFor(path), otherRuntime.filePath(QStringLiteral("instance.socket")), 3000).result(),
              "handed-over\n");
    EXPECT_TRUE(first->says("shown"));
    EXPECT_EQ(Copy(lockFor(path), QString(), 3000).result(), "handed-over\n");
    EXPECT_TRUE(waitUntil([&] { return first->output().count("shown") == 2; }));
}

// A running copy that listens nowhere (it has no private runtime folder) still keeps its place; a later copy is told
// at once rather than after waiting.
TEST_F(SingleInstanceCopies, ARunningCopyThatListensNowhereRefusesLaterCopiesAtOnce)
{
    first = std::make_unique<Copy>(lockFor(path), QString(), 1000);
    ASSERT_TRUE(first->says("primary"));
    QElapsedTimer clock;
    clock.start();
    Copy later(path, 15000);
    const QByteArray refused = later.result();
    EXPECT_TRUE(refused.startsWith("refused: ")) << refused.constData();
    EXPECT_TRUE(refused.contains("cannot be asked to show itself")) << refused.constData();
    EXPECT_LT(clock.elapsed(), 5000);
}

// A lock file that no running copy holds is free, whatever it says: left empty, damaged, naming a process that has
// ended or naming nobody; the next start runs at once.
TEST_F(SingleInstanceCopies, ALockFileNoCopyHoldsIsFreeWhateverItSays)
{
    const QList<QPair<const char*, QByteArray>> leftBehind = {
        {"empty", ""},
        {"no process", "0\n"},
        {"damaged", QByteArray("\xff\x00\x01garbage", 10)},
        {"a process that has ended", "2147483646\n/nowhere/instance.socket\n"},
    };
    for (const auto& [name, text] : leftBehind) {
        SCOPED_TRACE(name);
        QFile lock(lockFor(path));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(text);
        lock.close();
        QElapsedTimer clock;
        clock.start();
        Copy next(path, 3000);
        EXPECT_TRUE(next.says("primary", 2000)) << next.output().constData();
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

// A lock file that names another process than the one holding the lock (it could not be rewritten, or was written
// over) is not believed: a later copy with the same runtime folder still hands over to the running copy, and one that
// cannot reach it names the process the kernel's lock table gives, never the one the file names.
TEST_F(SingleInstanceCopies, ALockFileThatNamesAnotherProcessIsNotBelieved)
{
    startFirst();
    QProcess unrelated;
    unrelated.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(unrelated.waitForStarted());
    const QByteArray other = QByteArray::number(unrelated.processId());
    {
        QFile lock(lockFor(path));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(other + "\n/nowhere/instance.socket\n");
    }
    EXPECT_EQ(Copy(path, 3000).result(), "handed-over\n");
    EXPECT_TRUE(first->says("shown"));

    QTemporaryDir otherRuntime;
    Copy later(lockFor(path), otherRuntime.filePath(QStringLiteral("instance.socket")), 2000);
    const QByteArray refused = later.result();
    EXPECT_TRUE(refused.startsWith("refused: ")) << refused.constData();
    EXPECT_TRUE(refused.contains("pid " + QByteArray::number(first->process->processId()))) << refused.constData();
    EXPECT_FALSE(refused.contains(other)) << refused.constData();
    EXPECT_TRUE(refused.contains("does not say where it listens")) << refused.constData();
    unrelated.kill();
    unrelated.waitForFinished();
}

// A running copy whose settings folder was removed or replaced takes the lock of the folder there now before it
// writes, and later copies find it through the new lock file; where another copy took that folder first, it may not
// write there, and is told which copy holds it.
TEST(SingleInstance, ACopyWhoseFolderWasReplacedTakesTheNewOneBeforeItWrites)
{
    for (const bool anotherCopyFirst : {false, true}) {
        SCOPED_TRACE(anotherCopyFirst ? "another copy took the new folder" : "the new folder is free");
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("settings"));
        const QString lock = settings + QStringLiteral("/quillmarsh.lock");
        SingleInstance first(lock, dir.filePath(QStringLiteral("first.socket")));
        QSignalSpy shown(&first, &SingleInstance::activationRequested);
        ASSERT_EQ(first.claim(), SingleInstance::Role::Primary);
        EXPECT_FALSE(first.folderLock()->keepForWriting());
        ASSERT_TRUE(QDir(settings).removeRecursively());
        if (!anotherCopyFirst) {
            EXPECT_FALSE(first.folderLock()->keepForWriting());
            Copy later(lock, dir.filePath(QStringLiteral("later.socket")), 3000);
            ASSERT_TRUE(waitUntil([&] { return later.process->state() == QProcess::NotRunning; }, 10000));
            EXPECT_EQ(later.output(), "handed-over\n");
            EXPECT_TRUE(waitUntil([&] { return shown.count() == 1; }));
            continue;
        }
        Copy other(lock, dir.filePath(QStringLiteral("other.socket")), 1000);
        ASSERT_TRUE(other.says("primary"));
        const std::optional<QString> refusal = first.folderLock()->keepForWriting();
        ASSERT_TRUE(refusal);
        EXPECT_TRUE(refusal->contains(QStringLiteral("(pid %1)").arg(other.process->processId())))
            << qPrintable(*refusal);
    }
}

// Clients that connect and say nothing are dropped: some at once (only a few are served together), the rest after a
// few seconds; a later copy is still served.
TEST(SingleInstance, IdleClientsAreDroppedAndFewAreServedAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance.socket"));
    SingleInstance first(lockFor(path), path);
    QSignalSpy shown(&first, &SingleInstance::activationRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Role::Primary);

    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(path);
    }
    const auto dropped = [&] {
        return std::count_if(idle.begin(), idle.end(),
                             [](const auto& s) { return s->state() == QLocalSocket::UnconnectedState; });
    };
    EXPECT_TRUE(waitUntil([&] { return dropped() >= 30; }, 1500));
    EXPECT_TRUE(waitUntil([&] { return dropped() == 40; }, 8000));

    EXPECT_EQ(claimElsewhere(path), SingleInstance::Role::HandedOver);
    EXPECT_TRUE(waitUntil([&] { return shown.count() == 1; }));
}

// Either side trusts only a peer of its own user: a running copy does not answer a client of another user, and a later
// copy does not trust a socket served by another user. Either way nothing is shown and the later copy ends.
TEST(SingleInstance, APeerOfAnotherUserIsNotTrusted)
{
    struct Case {
        const char* name;
        bool strangeClient; // the running copy sees the client as another user's
        bool strangeServer; // the later copy sees the running copy as another user's
    };
    for (const Case c : {Case{"client of another user", true, false}, Case{"socket of another user", false, true}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("instance.socket"));
        const auto options = [](bool stranger) {
            SingleInstance::Options o;
            o.handOverMs = 500;
            if (stranger)
                o.trustedUid = ::geteuid() + 1;
            return o;
        };
        SingleInstance first(lockFor(path), path, options(c.strangeClient));
        QSignalSpy shown(&first, &SingleInstance::activationRequested);
        ASSERT_EQ(first.claim(), SingleInstance::Role::Primary);
        EXPECT_EQ(claimElsewhere(path, options(c.strangeServer)), SingleInstance::Role::Refused);
        EXPECT_EQ(shown.count(), 0);
    }
}

TEST(SingleInstance, ALaterCopyHandsOverAndTheFirstIsAskedToShow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance.socket"));
    SingleInstance first(lockFor(path), path);
    QSignalSpy shown(&first, &SingleInstance::activationRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Role::Primary);

    EXPECT_EQ(claimElsewhere(path), SingleInstance::Role::HandedOver);
    EXPECT_TRUE(waitUntil([&] { return shown.count() == 1; }));
    EXPECT_EQ(claimElsewhere(path), SingleInstance::Role::HandedOver);
    EXPECT_TRUE(waitUntil([&] { return shown.count() == 2; }));
}

TEST(SingleInstance, ASocketLeftByACopyThatDiedIsTakenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance.socket"));
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstance copy(lockFor(path), path);
    EXPECT_EQ(copy.claim(), SingleInstance::Role::Primary);
    EXPECT_EQ(claimElsewhere(path), SingleInstance::Role::HandedOver);
}

TEST(SingleInstance, OnlyTheShowRequestIsAnswered)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance.socket"));
    SingleInstance first(lockFor(path), path);
    QSignalSpy shown(&first, &SingleInstance::activationRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Role::Primary);

    std::atomic<bool> done{false};
    QByteArray answer;
    QThread* thread = QThread::create([&] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(2000)) {
            socket.write("quit\n");
            socket.waitForBytesWritten(2000);
            socket.waitForReadyRead(500);
            answer = socket.readAll();
        }
        done = true;
    });
    thread->start();
    waitUntil([&] { return done.load(); }, 10000);
    thread->wait();
    delete thread;
    EXPECT_TRUE(answer.isEmpty());
    EXPECT_EQ(shown.count(), 0);
}

// The socket lives in a runtime folder private to the user; a shared one named by the session is not used as it is.
TEST(SingleInstance, TheDefaultSocketLivesInAPrivateRuntimeFolder)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const auto privateFolderOf = [](const QString& socket) {
        struct stat info {};
        const QByteArray folder = QFile::encodeName(QFileInfo(socket).absolutePath());
        return ::stat(folder.constData(), &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
    };
    EXPECT_TRUE(SingleInstance::defaultSocketPath().startsWith(QString::fromLocal8Bit(saved) + QLatin1Char('/')));

    QTemporaryDir shared;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared.path()));
    const QString socket = SingleInstance::defaultSocketPath();
    qputenv("XDG_RUNTIME_DIR", saved);
    EXPECT_TRUE(socket.isEmpty() || privateFolderOf(socket)) << qPrintable(socket);
}

// Without a runtime folder private to the user, the warning names the folder it looked at.
TEST(SingleInstance, WithoutAPrivateRuntimeFolderTheWarningNamesTheFolder)
{
    QTemporaryDir named;
    QTemporaryDir temporary;
    // Qt falls back to runtime-<user> below TMPDIR: another user's too.
    const QString fallback =
        temporary.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
    ASSERT_EQ(::mkdir(QFile::encodeName(fallback).constData(), 0700), 0);
    if (::chown(QFile::encodeName(named.path()).constData(), 65534, 65534) != 0
        || ::chown(QFile::encodeName(fallback).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemporary = qgetenv("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(named.path()));
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    LogStore::shared().clear();
    const QString socket = SingleInstance::defaultSocketPath();
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedTemporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemporary);
    EXPECT_TRUE(socket.isEmpty()) << qPrintable(socket);
    EXPECT_TRUE(logHas(QStringLiteral("The runtime folder ") + named.path() + QStringLiteral(" is not private")))
        << qPrintable(logMessages().join(QLatin1Char('\n')));
}

// The settings folder's lock through its own lock call, failing as a network file system's does: where a lock on a
// file open only for reading fails (NFS), the lock file, open for writing, guards the folder; where every lock fails
// (NFS without its lock service), the lock file made with O_EXCL does, names its holder and goes with it. Either way
// one holder at a time, and a copy that finds the folder held writes nothing there.
TEST(SettingsFolderLock, WhereLocksFailAsOnANetworkFileSystemOneCopyHoldsTheFolder)
{
    const struct {
        const char* name;
        SettingsFolderLock::LockCall call;
        bool exclusive;
    } cases[] = {
        {"only files open for writing lock",
         [](int fd, int operation) {
             if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
                 errno = EBADF;
                 return -1;
             }
             return ::flock(fd, operation);
         },
         false},
        {"no locks at all",
         [](int, int) {
             errno = ENOLCK;
             return -1;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString lockPath = dir.filePath(QStringLiteral("settings/quillmarsh.lock"));
        SettingsFolderLock first(lockPath, c.call);
        SettingsFolderLock second(lockPath, c.call);
        ASSERT_EQ(first.take(), SettingsFolderLock::State::Held);
        EXPECT_TRUE(first.holds());
        SettingsFolderLock::Holder holder;
        EXPECT_EQ(second.take(&holder), SettingsFolderLock::State::Busy);
        EXPECT_TRUE(second.keepForWriting().has_value());
        EXPECT_EQ(QFileInfo::exists(first.exclusiveLockPath()), c.exclusive);
        if (c.exclusive) {
            EXPECT_EQ(holder.pid, ::getpid());
            EXPECT_TRUE(holder.host.isEmpty()) << "this host's holder taken for another host's";
        }
        EXPECT_FALSE(first.keepForWriting().has_value());
        first.release();
        EXPECT_FALSE(QFileInfo::exists(first.exclusiveLockPath()));
        LogStore::shared().clear();
        EXPECT_FALSE(second.keepForWriting().has_value());
        // Said only of what was so: the second copy was held off by the first, not out of reach at start.
        QStringList said;
        for (const LogStore::Entry& entry : LogStore::shared().entries())
            said.append(entry.message);
        EXPECT_TRUE(
            said.join(QLatin1Char('\n')).contains(QStringLiteral("held by another copy of Quillmarsh until now")))
            << qPrintable(said.join(QLatin1Char('\n')));
        EXPECT_FALSE(said.join(QLatin1Char('\n')).contains(QStringLiteral("out of reach")));
        EXPECT_TRUE(first.keepForWriting().has_value());
    }
}
