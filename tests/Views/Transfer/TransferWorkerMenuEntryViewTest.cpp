/*
 * Checks the texts, symbol, colour and progress value a TransferWorkerMenuEntryView reports for
 * its TransferWorker, and the byte count wording used in its size text. A row is built on a job
 * first, then the job changes and the row is asked what it shows. The made-up states are pushed in
 * through TransferWorkerTestAccess, so no file is copied for them; the last test runs real
 * transfers in a temporary folder and waits for each to finish.
 */
#include "Views/Transfer/TransferWorkerMenuEntryView.h"
#include "Transfer/TransferWorker.h"
#include "Views/Shared/Palette.h"
#include "Views/Transfer/ByteCountFormat.h"
#include "fakes/FakePlatform.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TransferWorkerTestAccess {
public:
    static void finish(TransferWorker& job, TransferWorkerResult result, qint64 totalSize)
    {
        job.applyGathered(0, totalSize);
        // SourceRefusal::None leaves an Empty result with its general text, "No files in
        // directory"; the refusal texts are reached only by the real transfers in the last test.
        job.applyFinish(result, false, SourceRefusal::None);
    }
    static void progress(TransferWorker& job, qint64 done, qint64 total, double speedMBs, const QString& name)
    {
        // The total goes in before the chunk, as the progress value is a share of it: 2048 of
        // 10000 gives 0.2048.
        job.applyGathered(1, total);
        job.beginFile(0, name);
        // Speed counts in units of 1048576 bytes, unlike the sizes, which step by 1000. 3.46
        // becomes about 3628073 bytes a second and must read "3.5 MB/s"; dividing by 1000000 would
        // give 3.6.
        job.applyChunk(0, done, speedMBs * 1048576.0, speedMBs * 1048576.0);
    }
};

namespace {

// The expected texts hold a decimal point and a grouping comma ("1.2 GB", "1,000 KB"), so the
// locale is pinned to keep them independent of the machine.
class EnglishLocale : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The default locale belongs to the whole process and would otherwise leak into tests that run
    // later.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    ScopedFakePlatform fakes;
};

using FormatByteCount = EnglishLocale;
using TransferRow = EnglishLocale;

TEST_F(FormatByteCount, Table)
{
    // The unit is chosen before rounding, so 999999 stays "1,000 KB" instead of turning into "1
    // MB". Ties go to the even digit: 1500 and 2500 both give "2 KB", and 1.25 GB gives "1.2 GB".
    const QList<std::pair<qint64, const char*>> cases = {
        {0, "0 bytes"},
        {-5, "0 bytes"},
        {1, "1 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1500, "2 KB"},
        {2500, "2 KB"},
        {999999, "1,000 KB"},
        {1000000, "1 MB"},
        {1234567890, "1.2 GB"},
        {5000000000, "5 GB"},
        {1250000000, "1.2 GB"},
        {1350000000000, "1.4 TB"},
        {1000000000000000000, "1 EB"},
        {std::numeric_limits<qint64>::max(), "9.2 EB"},
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(formatByteCount(count), QString::fromLatin1(text)) << count;
}

TEST_F(TransferRow, ANewJob)
{
    TransferWorker job;
    TransferWorkerMenuEntryView row(&job);
    EXPECT_TRUE(row.showsProgressBar());
    // The total is still zero here, so a plain division would give NaN and fail this comparison.
    EXPECT_EQ(row.progressValue(), 0.0);
    EXPECT_EQ(row.sizeText(), "0 bytes / 0 bytes");
    EXPECT_EQ(row.speedText(), "0.0 MB/s");
    EXPECT_EQ(row.nameText(), "");
    EXPECT_EQ(row.symbolName(), "");
}

TEST_F(TransferRow, WhileCopying)
{
    TransferWorker job;
    TransferWorkerMenuEntryView row(&job);
    TransferWorkerTestAccess::progress(job, 2048, 10000, 3.46, "photo.jpg");
    QCoreApplication::processEvents(); // progress shows at the next turn of the event loop
    EXPECT_EQ(row.sizeText(), "2 KB / 10 KB");
    EXPECT_EQ(row.speedText(), "3.5 MB/s");
    EXPECT_EQ(row.nameText(), "photo.jpg");
    EXPECT_NEAR(row.progressValue(), 0.2048, 0.001);
    EXPECT_EQ(row.statusText(), "");
}

TEST_F(TransferRow, FinishedRows)
{
    struct Case {
        TransferWorkerResult result;
        const char* symbol;
        QColor color;
        const char* text;
    };
    const QList<Case> cases = {
        {TransferWorkerResult::Done, "checkmark.circle.fill", systemColor(SystemColor::green), "Done"},
        {TransferWorkerResult::Empty, "checkmark.circle.fill", systemColor(SystemColor::yellow),
         "No files in directory"},
        {TransferWorkerResult::Error, "exclamationmark.triangle.fill", systemColor(SystemColor::red), ""},
        {TransferWorkerResult::CouldNotDetermineDiskSpace, "exclamationmark.triangle.fill",
         systemColor(SystemColor::red), "Could not determine space on target disk"},
        {TransferWorkerResult::NotEnoughDiskSpace, "externaldrive.fill.trianglebadge.exclamationmark",
         systemColor(SystemColor::red), "Not enough disk space"},
    };
    // No event loop turn is run before the checks: unlike progress, a finish must show on the row
    // at once.
    for (const Case& c : cases) {
        SCOPED_TRACE(caseName(c.result).toStdString());
        TransferWorker job;
        TransferWorkerMenuEntryView row(&job);
        const qint64 size = c.result == TransferWorkerResult::Empty ? 0 : 12345;
        TransferWorkerTestAccess::finish(job, c.result, size);
        EXPECT_FALSE(row.showsProgressBar());
        EXPECT_EQ(row.symbolName(), c.symbol);
        EXPECT_EQ(row.symbolColor(), c.color);
        EXPECT_EQ(row.statusText(), c.text);
        EXPECT_EQ(row.sizeText(), formatByteCount(size));
        EXPECT_EQ(row.speedText(), "");
    }
}

// A drop the engine refuses whole says why on its row: a file dropped on the folder it already lies in is already
// there, a folder dropped into itself cannot go there; a folder with nothing in it still has no files.
TEST_F(TransferRow, ARowSaysWhyNothingWasTransferred)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/Photos";
    QDir().mkpath(folder + "/inner");
    QDir().mkpath(tmp.path() + "/Empty");
    QFile file(folder + "/a.jpg");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("jpeg");
    file.close();
    struct Case {
        QString source;
        QString destination;
        const char* text;
    };
    const QList<Case> cases = {
        {folder + "/a.jpg", folder + "/", "Already in this folder"},
        {folder, folder + "/inner/", "Cannot go into itself"},
        {tmp.path() + "/Empty", folder + "/", "No files in directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TransferWorker job;
        TransferWorkerMenuEntryView row(&job);
        job.transfer({c.source}, c.destination, DragOperation::copy, TransferWorkerValidationType::Size);
        ASSERT_TRUE(waitUntil([&] { return job.status() == TransferWorkerStatus::Finished; }));
        // All three cases end with the same result, so the row's text must also depend on the
        // reason for the refusal.
        EXPECT_EQ(job.result(), TransferWorkerResult::Empty);
        EXPECT_EQ(row.statusText(), c.text);
    }
}

} // namespace
