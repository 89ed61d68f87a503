#include "Transfer/TransferRun.h"
#include "TransferFixture.h"

#include <QProcess>

namespace {

bool treesEqual(const QString& a, const QString& b)
{
    QProcess diff;
    diff.start(QStringLiteral("diff"), {QStringLiteral("-r"), a, b});
    diff.waitForFinished();
    return diff.exitStatus() == QProcess::NormalExit && diff.exitCode() == 0;
}

class TransferRunTest : public TransferFixture {};

TEST_F(TransferRunTest, CopyCreatesTheTreeAndLeavesTheSource)
{
    writeFile(src("A/a.txt"), "aaa");
    writeFile(src("A/B/b.txt"), pattern(5 * 1024 * 1024 + 3));
    TransferWorker job;
    EXPECT_EQ(runJob(job, {fileUrl(src("A"))}, folderUrl(dest())), TransferWorkerResult::Done);
    EXPECT_TRUE(treesEqual(src("A"), dest("A")));
    EXPECT_EQ(listing(dest()), QStringList({"A/", "A/B/", "A/B/b.txt", "A/a.txt"}));
    EXPECT_EQ(listing(src()), QStringList({"A/", "A/B/", "A/B/b.txt", "A/a.txt"}));
    EXPECT_EQ(job.result(), TransferWorkerResult::Done);
    EXPECT_EQ(job.totalNrOfFiles(), 3);
    EXPECT_EQ(job.totalProgressBytes(), 5 * 1024 * 1024 + 6);
    EXPECT_DOUBLE_EQ(job.totalProgressPercent(), double(5 * 1024 * 1024 + 6) / double(job.totalSize()));
    EXPECT_EQ(fakes.sound->played, QStringList({"Chime.mp3"}));
}

TEST_F(TransferRunTest, MoveRemovesSourcesOnlyAfterAVerifiedCopy)
{
    writeFile(src("A/a.txt"), "aaa");
    writeFile(src("A/B/b.txt"), "bbbbb");
    const QString before = root() + "/expected";
    QDir().mkpath(before);
    QProcess::execute("cp", {"-r", src("A"), before + "/A"});
    TransferWorker job;
    EXPECT_EQ(runJob(job, {fileUrl(src("A"))}, folderUrl(dest()), DragOperation::move), TransferWorkerResult::Done);
    EXPECT_TRUE(treesEqual(before + "/A", dest("A")));
    EXPECT_EQ(listing(src()), QStringList());
    for (const TransferReportEntry& entry : job.report()->entries)
        EXPECT_EQ(entry.removed, entry.name != "B") << entry.name.toStdString();
}

} // namespace
