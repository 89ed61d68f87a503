/*
 * Checks how a TransferWorker announces its end, which sound its result leads to, and how strictly
 * raw values and jobs are compared. The tests set status and result directly instead of running a
 * transfer, then read back counters or the fixture's fake sound player. The finish notification is
 * queued, so its test has to run the event loop before counting, while the sound test reads the
 * fake straight after playSound().
 */
#include "Model/Settings.h"
#include "Platform/NotificationCenter.h"
#include "TransferFixture.h"

// Lets a test choose a job's result without copying anything. It stands outside the unnamed
// namespace, since a class of the same name in there would be a different type to a friend
// declaration.
class TransferWorkerTestAccess {
public:
    static void setResult(TransferWorker& job, TransferWorkerResult result) { job.setResult(result); }
};

namespace {

class TransferWorkerTest : public TransferFixture {};

TEST_F(TransferWorkerTest, FinishedIsAnnouncedOnceAfterTheStatusChange)
{
    TransferWorker job;
    QList<TransferWorkerStatus> statusAtPost;
    int posts = 0;
    // Declared after the job, list and counter that the handler captures by reference, so it is
    // destroyed before them.
    QObject context;
    NotificationCenter::shared().observe(Notifications::transferWorkerFinished, &context, [&](const QVariant& object) {
        ++posts;
        EXPECT_EQ(object.value<TransferWorker*>(), &job);
        statusAtPost.append(job.status());
    });
    int statusSignals = 0;
    QObject::connect(&job, &TransferWorker::statusChanged, [&] { ++statusSignals; });
    // A fresh job is already New, so this changes nothing and still counts as the first of the
    // three signals expected below.
    job.setStatus(TransferWorkerStatus::New);
    job.setStatus(TransferWorkerStatus::Finished);
    EXPECT_EQ(posts, 0); // posted later, not inside the change
    job.setStatus(TransferWorkerStatus::Finished);
    QCoreApplication::processEvents();
    // The second pass gives a repeated post, queued during the first, the chance to show up in the
    // count.
    QCoreApplication::processEvents();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(statusAtPost, QList<TransferWorkerStatus>({TransferWorkerStatus::Finished}));
    EXPECT_EQ(statusSignals, 3); // an equal value is published as well
}

TEST_F(TransferWorkerTest, SoundByResultAndSetting)
{
    struct Case {
        TransferWorkerResult result;
        bool playSounds;
        QStringList played;
    };
    const QList<Case> cases = {
        {TransferWorkerResult::Done, true, {"Chime.mp3"}},
        {TransferWorkerResult::Error, true, {"Error.wav"}},
        {TransferWorkerResult::CouldNotDetermineDiskSpace, true, {"Error.wav"}},
        {TransferWorkerResult::NotEnoughDiskSpace, true, {"Error.wav"}},
        {TransferWorkerResult::Empty, true, {"Error.wav"}},
        {TransferWorkerResult::None, true, {}},
        {TransferWorkerResult::Done, false, {}},
        {TransferWorkerResult::Empty, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(caseName(c.result).toStdString() + (c.playSounds ? " on" : " off"));
        fakes.sound->played.clear();
        // The setting counts as it is when the job ends, not as it was when the job was made.
        Settings::playSounds.write(!c.playSounds);
        TransferWorker job;
        // For {Done, true} the job was made with the setting off. A value remembered from
        // construction would leave the list empty instead of holding Chime.mp3.
        Settings::playSounds.write(c.playSounds);
        sounds.follow(&job);
        TransferWorkerTestAccess::setResult(job, c.result);
        job.playSound();
        EXPECT_EQ(fakes.sound->played, c.played);
    }
}

TEST_F(TransferWorkerTest, ValidationTypeParsesCaseExactly)
{
    EXPECT_EQ(transferWorkerValidationTypeFromRaw("Size"), TransferWorkerValidationType::Size);
    EXPECT_EQ(transferWorkerValidationTypeFromRaw("Sha256"), TransferWorkerValidationType::Sha256);
    EXPECT_EQ(transferWorkerValidationTypeFromRaw("size"), std::nullopt);
    EXPECT_EQ(transferWorkerValidationTypeFromRaw(""), std::nullopt);
    // Two errors are equal only if their texts match, not merely because both are errors.
    EXPECT_EQ(CopyResult::error("a"), CopyResult::error("a"));
    EXPECT_NE(CopyResult::error("a"), CopyResult::error("b"));
    EXPECT_NE(CopyResult::done(), CopyResult::none());
}

TEST_F(TransferWorkerTest, JobsAreEqualOnlyByIdAndStartEmpty)
{
    TransferWorker a;
    TransferWorker b;
    EXPECT_TRUE(a == a);
    // Both jobs are untouched, so only their ids can tell them apart.
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.uuidText(), a.id().toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(a.status(), TransferWorkerStatus::New);
    EXPECT_EQ(a.result(), TransferWorkerResult::None);
    EXPECT_EQ(a.totalSize(), 0);
    EXPECT_TRUE(a.filesInProgressNames().isEmpty());
    EXPECT_EQ(a.totalProgressPercent(), 0.0);
}

} // namespace
