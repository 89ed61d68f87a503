#include "Platform/SingleInstance.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/stat.h>

namespace {
// A later copy runs in its own process; here it claims from a thread of its own while the first copy serves.
SingleInstance::Role claimElsewhere(const QString& path,
                                    const SingleInstance::Options& options = SingleInstance::Options())
{
    std::atomic<int> role{-1};
    QThread* thread = QThread::create([&] {
        SingleInstance later(path, options);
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
    Copy(const QString& socket, int handOverMs, int busyMs = 0)
    {
        process->start(QStringLiteral(SINGLE_INSTANCE_HELPER),
                       {socket, QString::number(handOverMs), QString::number(busyMs)});
        process->waitForStarted();
    }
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

// Clients that connect and say nothing are dropped: some at once (only a few are served together), the rest after a
// few seconds; a later copy is still served.
TEST(SingleInstance, IdleClientsAreDroppedAndFewAreServedAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance.socket"));
    SingleInstance first(path);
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
        SingleInstance first(path, options(c.strangeClient));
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
    SingleInstance first(path);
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
    SingleInstance copy(path);
    EXPECT_EQ(copy.claim(), SingleInstance::Role::Primary);
    EXPECT_EQ(claimElsewhere(path), SingleInstance::Role::HandedOver);
}

TEST(SingleInstance, OnlyTheShowRequestIsAnswered)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance.socket"));
    SingleInstance first(path);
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
