// Quitting the application while a job copies: the run stops at its next chunk, removes its partial copy, keeps
// every source, and quitting returns promptly. A program of its own: the stop holds for the rest of the process.
#include "../TransferFixture.h"
#include "Transfer/TransferPool.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace {

class TransferQuitTest : public TransferFixture {};

TEST_F(TransferQuitTest, QuittingWhileAJobRunsNeitherHangsNorLosesAFile)
{
    const QByteArray content = pattern(48 * 1024 * 1024);
    writeFile(src("big.bin"), content);
    auto slow = std::make_shared<FakeFileDescriptorOps>();
    // A slow copy: many small writes, and each 4 MiB chunk held for a second after it is read, so that the copy
    // cannot end before the quit reaches it, however busy the machine.
    slow->maxWrite = 4096;
    slow->afterRead = [](qint64) { QThread::msleep(1000); };
    TransferWorker job;
    job.setFileOps(slow);
    QFuture<TransferWorkerResult> future = job.transfer({filePath(src("big.bin"))}, folderPath(dest()),
                                                        DragOperation::move, TransferWorkerValidationType::Size);
    ASSERT_TRUE(waitUntil([&] { return job.totalProgressBytes() > 0; }, 20000));
    ASSERT_FALSE(future.isFinished());

    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec(); // emits aboutToQuit on the way out
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(future.isFinished());
    EXPECT_TRUE(TransferPool::isStopping());
    EXPECT_EQ(future.result(), TransferWorkerResult::Error);
    EXPECT_EQ(readFile(src("big.bin")), content);
    EXPECT_EQ(listing(dest()), QStringList());
}

} // namespace
