#include "Platform/SingleInstance.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
// A later copy runs in its own process; here it claims from a thread of its own while the first copy serves.
SingleInstance::Role claimElsewhere(const QString& path)
{
    std::atomic<int> role{-1};
    QThread* thread = QThread::create([&] {
        SingleInstance later(path);
        role = static_cast<int>(later.claim());
    });
    thread->start();
    waitUntil([&] { return thread->isFinished(); }, 10000);
    thread->wait();
    delete thread;
    return static_cast<SingleInstance::Role>(role.load());
}
} // namespace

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

TEST(SingleInstance, TheDefaultSocketLivesInTheRuntimeFolder)
{
    EXPECT_TRUE(
        SingleInstance::defaultSocketPath().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/')));
}
