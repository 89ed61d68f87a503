/*
 * Runs whole transfer jobs against real files and judges them by what is left on disk, by the
 * returned result, by the report and by the progress seen on the way. A test builds a source tree
 * below src(), hands its path to runJob with a destination below dest(), and then compares
 * listings and contents on both sides. Where a failure, a short write or a figure for free space
 * is needed, a FakeFileDescriptorOps goes into the job through setFileOps before the run, and its
 * counters are read afterwards. Tests that depend on a real volume or on mount rights set one up
 * first and skip or fail by name if they can't.
 */
#include "Transfer/TransferRun.h"
#include "Transfer/ContentMover.h"
#include "TransferFixture.h"
#include "support/SmallTmpfs.h"
#include "support/VolumeImage.h"

#include "Platform/MainThread.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Compares names and contents below both folders by the exit code of diff -r: 0 for no difference,
// 1 for a difference, 2 for trouble such as a missing folder. Modes and times play no part, so a
// test that cares about them has to look itself.
bool treesEqual(const QString& a, const QString& b)
{
    QProcess diff;
    diff.start(QStringLiteral("diff"), {QStringLiteral("-r"), a, b});
    diff.waitForFinished();
    // The exit code has a meaning only after a normal exit, so the status is asked first.
    return diff.exitStatus() == QProcess::NormalExit && diff.exitCode() == 0;
}

// googletest builds a new fixture object for each test, so the counters and injected errors in ops
// start fresh every time. Tests that run several jobs with different failures make a fake per case
// instead, since settings in ops would carry over from one job to the next.
class TransferRunTest : public TransferFixture {
protected:
    // The test keeps its own reference, so it can still read the counters once a job has run with
    // it.
    std::shared_ptr<FakeFileDescriptorOps> ops = std::make_shared<FakeFileDescriptorOps>();
};

TEST_F(TransferRunTest, CopyCreatesTheTreeAndLeavesTheSource)
{
    writeFile(src("A/a.txt"), "aaa");
    writeFile(src("A/B/b.txt"), pattern(5 * 1024 * 1024 + 3));
    TransferWorker job;
    EXPECT_EQ(runJob(job, {filePath(src("A"))}, folderPath(dest())), TransferWorkerResult::Done);
    EXPECT_TRUE(treesEqual(src("A"), dest("A")));
    EXPECT_EQ(listing(dest()), QStringList({"A/", "A/B/", "A/B/b.txt", "A/a.txt"}));
    EXPECT_EQ(listing(src()), QStringList({"A/", "A/B/", "A/B/b.txt", "A/a.txt"}));
    EXPECT_EQ(job.result(), TransferWorkerResult::Done);
    // Counts a.txt, b.txt and the subfolder B. The dropped folder A is not an item of its own,
    // which is why a folder of 40 files counts as 40 further down.
    EXPECT_EQ(job.totalNrOfFiles(), 3);
    // The folder B adds no bytes: 5 MiB + 3 for b.txt and 3 for a.txt make 5,242,886.
    EXPECT_EQ(job.totalProgressBytes(), 5 * 1024 * 1024 + 6);
    // The value is a fraction of totalSize(), not a figure up to 100. The divisor comes from the
    // job itself, because the total may hold more than the bytes of the files.
    EXPECT_DOUBLE_EQ(job.totalProgressPercent(), double(5 * 1024 * 1024 + 6) / double(job.totalSize()));
    EXPECT_EQ(fakes.sound->played, QStringList({"Chime.mp3"}));
}

TEST_F(TransferRunTest, MoveRemovesSourcesOnlyAfterAVerifiedDurableCopy)
{
    writeFile(src("A/a.txt"), "aaa");
    writeFile(src("A/B/b.txt"), "bbbbb");
    // The sources are gone after a move, so a copy made by cp beforehand serves as the reference
    // for the comparison.
    const QString before = root() + "/expected";
    QDir().mkpath(before);
    QProcess::execute("cp", {"-r", src("A"), before + "/A"});
    TransferWorker job;
    job.setFileOps(ops);
    EXPECT_EQ(runJob(job, {filePath(src("A"))}, folderPath(dest()), DragOperation::move), TransferWorkerResult::Done);
    EXPECT_TRUE(treesEqual(before + "/A", dest("A")));
    EXPECT_EQ(listing(src()), QStringList());
    EXPECT_GE(ops->fsyncCalls, 2); // each copy and its folder entry on disk before its source went
    // The files are marked as removed in the report, while the subfolder B is not, although the
    // empty listing above shows that it went too. Code that reads the report can't take this flag
    // as proof that a folder is still there.
    for (const TransferReportEntry& entry : reportOf(job).allEntries())
        EXPECT_EQ(entry.removed, entry.name != "B") << entry.name.toStdString();
}

TEST_F(TransferRunTest, MoveKeepsEverySourceWhenCopiesCannotBeMadeDurable)
{
    writeFile(src("A/a.txt"), "aaa");
    // Makes the sync of the copied data fail. The bytes may well have been written, but a copy
    // that can't be confirmed on disk must not cost the source.
    ops->fsyncErrno = EIO;
    TransferWorker job;
    job.setFileOps(ops);
    EXPECT_EQ(runJob(job, {filePath(src("A"))}, folderPath(dest()), DragOperation::move), TransferWorkerResult::Error);
    EXPECT_EQ(readFile(src("A/a.txt")), "aaa");
    // The folder was created before its file was copied and stays; the file's copy doesn't appear
    // under its name.
    EXPECT_EQ(listing(dest()), QStringList({"A/"}));
}

// Where a source is the destination, holds it or already lies in it, under any spelling, nothing is touched.
TEST_F(TransferRunTest, RefusesSourcesThatAreOrHoldOrLieInTheDestination)
{
    writeFile(src("A/inner/x.txt"), "xx");
    writeFile(src("f.txt"), "ffff");
    // Two links give the same folders a second spelling: srcLink leads to the source folder and
    // aLink to A. A comparison of path strings would take them for different places.
    ASSERT_EQ(::symlink(src().toUtf8().constData(), (root() + "/srcLink").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink(src("A").toUtf8().constData(), (root() + "/aLink").toUtf8().constData()), 0);
    // A hard link makes dest/f.txt the same file as src/f.txt. The folders differ here, so the job
    // can notice the clash only by the identity of the files.
    ASSERT_EQ(::link(src("f.txt").toUtf8().constData(), dest("f.txt").toUtf8().constData()), 0);

    struct Case {
        const char* what;
        QString source;
        QString destination;
        const char* error;
    };
    // The message depends on the kind of source: a folder gives "Transfer to same dir", a file
    // "Transfer on the spot". In the dot-dot case src("A/..") is src() itself, where f.txt already
    // lies; in the link to a subfolder, aLink/inner is A/inner, which is inside the folder to be
    // copied.
    const QList<Case> cases = {
        {"folder onto itself", src("A"), folderPath(src("A")), "Transfer to same dir"},
        {"folder onto itself, no slash", src("A"), filePath(src("A")), "Transfer to same dir"},
        {"source with slash", src("A") + "/", filePath(src("A")), "Transfer to same dir"},
        {"folder into its subfolder", src("A"), folderPath(src("A/inner")), "Transfer to same dir"},
        {"file onto its folder", src("f.txt"), folderPath(src()), "Transfer on the spot"},
        {"file onto its folder, no slash", src("f.txt"), filePath(src()), "Transfer on the spot"},
        {"dot-dot spelling", src("f.txt"), filePath(src("A/..")), "Transfer on the spot"},
        {"folder through a linked favourite", src("f.txt"), folderPath(root() + "/srcLink"), "Transfer on the spot"},
        {"subfolder through a link", src("A"), folderPath(root() + "/aLink/inner"), "Transfer to same dir"},
        {"hard link already there", src("f.txt"), folderPath(dest()), "Transfer on the spot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferWorker job;
        // The sole source is refused, so nothing is left to transfer and the job ends Empty rather
        // than in Error. The reason is found at the source in the report, not at an entry.
        EXPECT_EQ(runJob(job, {filePath(c.source)}, c.destination), TransferWorkerResult::Empty);
        ASSERT_EQ(reportOf(job).sources.size(), 1);
        EXPECT_FALSE(reportOf(job).sources[0].valid);
        EXPECT_EQ(reportOf(job).sources[0].error, c.error);
    }
    // Writing f.txt through another of its names would have cut it to nothing before it was read,
    // so the four bytes still there show that no case got as far as opening it for writing.
    EXPECT_EQ(readFile(src("f.txt")), "ffff");
    EXPECT_EQ(readFile(src("A/inner/x.txt")), "xx");
    EXPECT_EQ(listing(src("A")), QStringList({"inner/", "inner/x.txt"}));
}

TEST_F(TransferRunTest, RefusesAFolderMovedIntoItselfThroughABindMount)
{
    writeFile(src("A/inner/x.txt"), "xx");
    // A bind mount shows A under a second path that has no symbolic link in it. Resolving links
    // therefore doesn't reveal that bound/inner is A/inner; the job has to recognise the folder
    // itself.
    const QString mountPoint = root() + "/bound";
    QDir().mkpath(mountPoint);
    // Mounting needs rights that an ordinary user lacks, so the test is skipped where the call
    // fails.
    if (::mount(src("A").toUtf8().constData(), mountPoint.toUtf8().constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "bind mount not possible here";
    TransferWorker job;
    // The result is kept in a variable so that the mount can be undone before anything is checked.
    const auto result = runJob(job, {filePath(src("A"))}, folderPath(mountPoint + "/inner"), DragOperation::move);
    ::umount(mountPoint.toUtf8().constData());
    EXPECT_EQ(result, TransferWorkerResult::Empty);
    EXPECT_EQ(reportOf(job).sources[0].error, "Transfer to same dir");
    EXPECT_EQ(readFile(src("A/inner/x.txt")), "xx");
}

TEST_F(TransferRunTest, NothingToGatherEndsEmptyWithoutTouchingTheVolume)
{
    // An empty folder and a path that doesn't exist both yield no item, and together they still
    // end the job Empty.
    QDir().mkpath(src("EmptyFolder"));
    TransferWorker job;
    job.setFileOps(ops);
    bool errorRaised = false;
    QObject::connect(&job, &TransferWorker::transferWorkerErrorRaised, [&] { errorRaised = true; });
    EXPECT_EQ(runJob(job, {filePath(src("EmptyFolder")), filePath(src("missing"))}, folderPath(dest())),
              TransferWorkerResult::Empty);
    EXPECT_EQ(job.result(), TransferWorkerResult::Empty);
    EXPECT_EQ(fakes.sound->played, QStringList({"Error.wav"}));
    // The two signs of trouble part ways here: the error sound is played, but the error signal is
    // not raised. The free space isn't asked for either, since there is nothing to make room for.
    EXPECT_FALSE(errorRaised);
    EXPECT_EQ(ops->spaceQueries, 0);
    EXPECT_EQ(listing(dest()), QStringList());
}

TEST_F(TransferRunTest, AFolderOfFoldersOnlyIsDone)
{
    // T holds three folders and no file. They count as items, so the job is Done, unlike one for a
    // folder with nothing in it, which ends Empty.
    QDir().mkpath(src("T/a/b"));
    QDir().mkpath(src("T/c"));
    TransferWorker job;
    EXPECT_EQ(runJob(job, {filePath(src("T"))}, folderPath(dest())), TransferWorkerResult::Done);
    EXPECT_EQ(listing(dest()), QStringList({"T/", "T/a/", "T/a/b/", "T/c/"}));
}

TEST_F(TransferRunTest, IndexesContinueAcrossSources)
{
    writeFile(src("one.txt"), "1");
    writeFile(src("two.txt"), "22");
    TransferWorker job;
    EXPECT_EQ(runJob(job, {filePath(src("one.txt")), filePath(src("two.txt"))}, folderPath(dest())),
              TransferWorkerResult::Done);
    // The second source goes on at index 1. If each source began at 0 again, two.txt would replace
    // one.txt in these maps and its 2 bytes would stand where the 1 byte belongs.
    EXPECT_EQ(seenOf(job).names, (QMap<int, QString>{{0, "one.txt"}, {1, "two.txt"}}));
    EXPECT_EQ(seenOf(job).bytes, (QMap<int, qint64>{{0, 1}, {1, 2}}));
}

TEST_F(TransferRunTest, FreeSpaceBoundary)
{
    writeFile(src("A/a.txt"), "aaa");
    writeFile(src("A/b.txt"), "bbbbb");
    // Finds the exact number of bytes the job asks for, then runs it once with just that much and
    // once with a single byte less. This pins the comparison to "needed > available", so an exact
    // fit is accepted.
    for (const qint64 shortBy : {0, 1}) {
        SCOPED_TRACE(shortBy);
        // The pass that fits leaves a copy behind, so the destination is made anew before each
        // pass.
        QDir(dest()).removeRecursively();
        QDir().mkpath(dest());
        fakes.sound->played.clear();
        // What the job needs (both files, the folder itself and their names), as a job on a full volume says it.
        TransferWorker probe;
        auto sizeOps = std::make_shared<FakeFileDescriptorOps>();
        // With nothing available the probe is refused and logs its need. In a line such as "Size
        // available: 12345 > 0 = true" the words are split at blanks, and field 2, counted from 0,
        // is 12345.
        sizeOps->available = 0;
        probe.setFileOps(sizeOps);
        // Empties the sink, so that the lines taken after the run are those of this run. The check
        // for exactly one matching line depends on it.
        CapturingSink::shared().take();
        runJob(probe, {filePath(src("A"))}, folderPath(dest()));
        const QStringList said = CapturingSink::shared().take().filter("Size available: ");
        ASSERT_EQ(said.size(), 1);
        const qint64 needed = said[0].section(' ', 2, 2).toLongLong();
        // The need is more than the plain total, because it also covers the folder and the names.
        EXPECT_GT(needed, probe.totalSize());
        // The probe's refusal must not count among the sounds of the job under test.
        fakes.sound->played.clear();

        auto fake = std::make_shared<FakeFileDescriptorOps>();
        fake->available = needed - shortBy;
        TransferWorker job;
        job.setFileOps(fake);
        bool errorRaised = false;
        QObject::connect(&job, &TransferWorker::transferWorkerErrorRaised, [&] { errorRaised = true; });
        CapturingSink::shared().take();
        const auto result = runJob(job, {filePath(src("A"))}, folderPath(dest()));
        const QStringList logged = CapturingSink::shared().take();
        if (shortBy == 0) {
            EXPECT_EQ(result, TransferWorkerResult::Done);
            EXPECT_FALSE(errorRaised);
            // arg() replaces both marks %1 with the same number, so the expected line has the need
            // equal to the room and the comparison false.
            EXPECT_TRUE(logged.contains(QStringLiteral("Size available: %1 > %1 = false").arg(needed)));
        } else {
            EXPECT_EQ(result, TransferWorkerResult::NotEnoughDiskSpace);
            EXPECT_EQ(job.result(), TransferWorkerResult::NotEnoughDiskSpace);
            EXPECT_TRUE(errorRaised);
            EXPECT_EQ(listing(dest()), QStringList());
            EXPECT_FALSE(logged.contains(QStringLiteral("Sources:"), Qt::CaseSensitive)); // no report dumped
            // The list's contains() above matches whole lines; this looks for the text inside each
            // line as well.
            for (const QString& line : logged)
                EXPECT_FALSE(line.contains("Sources:"));
            EXPECT_EQ(fakes.sound->played, QStringList({"Error.wav"}));
        }
    }
}

TEST_F(TransferRunTest, UnreadableFreeSpaceIsAnErrorThatTouchesNothing)
{
    writeFile(src("a.txt"), "aaa");
    ops->spaceErrno = EIO;
    TransferWorker job;
    job.setFileOps(ops);
    // runJob gives the general Error, while the job's own result keeps the more exact cause.
    // Callers that want to tell the user why must ask the job.
    EXPECT_EQ(runJob(job, {filePath(src("a.txt"))}, folderPath(dest())), TransferWorkerResult::Error);
    EXPECT_EQ(job.result(), TransferWorkerResult::CouldNotDetermineDiskSpace);
    EXPECT_EQ(listing(dest()), QStringList());
}

// A move removes a source only when its own copy ended Done and its check passed.
TEST_F(TransferRunTest, AFailedCopyNeverRemovesItsSourceEvenWhenTheCheckPasses)
{
    writeFile(src("A/same.txt"), "new!");
    writeFile(dest("A/same.txt"), "old!"); // same size: a Size check of the old file passes
    writeFile(src("A/ok.txt"), "fine");
    // The source can't be opened, so the copy fails and the old file of the same four bytes stays
    // at the destination. A check that compares sizes alone would find 4 and 4 and call the move
    // good.
    ops->openErrors.insert(QFile::encodeName(src("A/same.txt")), EACCES);
    // With validation Off there is no check to fail at all, so the failed copy has to be enough to
    // keep the source. By the second pass ok.txt may already have been moved; the expectations
    // name only same.txt and its folder, and so hold for both passes.
    for (const auto validation : {TransferWorkerValidationType::Size, TransferWorkerValidationType::Off}) {
        SCOPED_TRACE(rawValue(validation).toStdString());
        TransferWorker job;
        job.setFileOps(ops);
        EXPECT_EQ(runJob(job, {filePath(src("A"))}, folderPath(dest()), DragOperation::move, validation),
                  TransferWorkerResult::Error);
        EXPECT_EQ(readFile(src("A/same.txt")), "new!");
        EXPECT_EQ(readFile(dest("A/same.txt")), "old!");
        EXPECT_TRUE(QFileInfo::exists(src("A"))); // the folder stays with what it still holds
    }
}

TEST_F(TransferRunTest, AFailedCheckKeepsTheSourceAndEndsTheJobInError)
{
    writeFile(src("A/a.txt"), "aaa");
    writeFile(src("A/B/b.txt"), "bbbbb");
    TransferWorker job;
    job.setFileOps(ops); // across file systems: copied and checked
    bool errorRaised = false;
    QObject::connect(&job, &TransferWorker::transferWorkerErrorRaised, [&] { errorRaised = true; });
    // MD5 answers false for every copy.
    EXPECT_EQ(
        runJob(job, {filePath(src("A"))}, folderPath(dest()), DragOperation::move, TransferWorkerValidationType::MD5),
        TransferWorkerResult::Error);
    EXPECT_TRUE(errorRaised);
    EXPECT_EQ(fakes.sound->played, QStringList({"Error.wav"}));
    // The whole source tree stays, folders included, since a folder that still holds its file
    // can't go.
    EXPECT_EQ(listing(src()), QStringList({"A/", "A/B/", "A/B/b.txt", "A/a.txt"}));
    EXPECT_EQ(listing(dest()), QStringList({"A/", "A/B/"})); // a copy that fails its check never takes its name
}

TEST_F(TransferRunTest, AFolderThatCannotBeCreatedEndsTheJobInError)
{
    QDir().mkpath(src("T/sub"));
    // T is a plain file at the destination, so creating T/sub below it fails with ENOTDIR.
    writeFile(dest("T"), "a file where the folder should go");
    TransferWorker job;
    EXPECT_EQ(runJob(job, {filePath(src("T"))}, folderPath(dest())), TransferWorkerResult::Error);
    // The single entry is sub; the dropped folder T gets none here. The assertion has to come
    // first because the next line reads element 0.
    ASSERT_EQ(reportOf(job).allEntries().size(), 1);
    EXPECT_EQ(reportOf(job).allEntries()[0].copyResult, CopyResult::error(errnoText(ENOTDIR))); // says why
}

TEST_F(TransferRunTest, ALaterItemWithTheSameDestinationIsAnError)
{
    // Both sources would become dest/x.txt. The first item takes the name; the second is refused
    // instead of overwriting it, which in a move would lose the first file for good, its source
    // being gone by then.
    writeFile(src("one/x.txt"), "first");
    writeFile(src("two/x.txt"), "second");
    TransferWorker job;
    EXPECT_EQ(
        runJob(job, {filePath(src("one/x.txt")), filePath(src("two/x.txt"))}, folderPath(dest()), DragOperation::move),
        TransferWorkerResult::Error);
    EXPECT_EQ(readFile(dest("x.txt")), "first");
    EXPECT_FALSE(QFileInfo::exists(src("one/x.txt")));
    EXPECT_EQ(readFile(src("two/x.txt")), "second");
    ASSERT_EQ(reportOf(job).allEntries().size(), 2);
    EXPECT_TRUE(reportOf(job).allEntries()[1].copyResult.isError());
    EXPECT_FALSE(reportOf(job).allEntries()[1].removed);

    // Sources of different names can meet when one is spelled through "..": its items keep their whole paths below
    // the destination, which a folder named as the first component of that path also reaches.
    writeFile(src("s/b/f.txt"), "from s");
    // The folder t has to exist, because the system resolves "t/.." by going through it.
    QDir().mkpath(src("t"));
    // With a source folder of /r/src, unclean is /r/src/t/../s/b, whole is /r/src/s/b and first is
    // "r". The namesake is then written to src/r/src/s/b/f.txt.
    const QString unclean = src("t") + "/../s/b";
    const QString whole = QDir::cleanPath(unclean);
    const QString first = whole.section('/', 1, 1);
    // mid() drops the leading slash and the first component, which src(first) already supplies.
    // Dropping that folder on dest gives dest/r/src/s/b/f.txt, exactly where the second source's
    // f.txt lands with its whole path kept.
    writeFile(src(first) + whole.mid(first.size() + 1) + "/f.txt", "namesake");
    TransferWorker second;
    EXPECT_EQ(runJob(second, {filePath(src(first)), unclean}, folderPath(dest())), TransferWorkerResult::Error);
    // The folder was given first, so its file holds the name and the one from s is turned away.
    EXPECT_EQ(readFile(dest() + whole + "/f.txt"), "namesake");
    const auto& entries = reportOf(second).allEntries();
    // Just one item may carry this error: the one that came second.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const TransferReportEntry& e) {
                                return e.copyResult == CopyResult::error("Same destination as an earlier item");
                            }),
              1);
}

TEST_F(TransferRunTest, SpecialFilesAreErrorsAndNeverBlock)
{
    writeFile(src("D/a.txt"), "aaa");
    // Opening a pipe for reading normally waits until somebody opens it for writing. Nobody does
    // here, so a job that opened it as an ordinary file would hang the test.
    ASSERT_EQ(::mkfifo(src("D/pipe").toUtf8().constData(), 0600), 0);
    TransferWorker job;
    job.setFileOps(ops); // across file systems
    EXPECT_EQ(runJob(job, {filePath(src("D"))}, folderPath(dest()), DragOperation::move), TransferWorkerResult::Error);
    EXPECT_EQ(listing(dest()), QStringList({"D/", "D/a.txt"}));
    // One item in error doesn't hold up the rest: a.txt is moved in full, and the pipe stays
    // behind in its folder.
    EXPECT_FALSE(QFileInfo::exists(src("D/a.txt")));
    EXPECT_TRUE(QFileInfo::exists(src("D/pipe")));
}

TEST_F(TransferRunTest, ALinkToAFileIsCopiedThrough)
{
    writeFile(root() + "/target.txt", "target content");
    ASSERT_EQ(::symlink((root() + "/target.txt").toUtf8().constData(), src("link.txt").toUtf8().constData()), 0);
    TransferWorker job;
    EXPECT_EQ(runJob(job, {filePath(src("link.txt"))}, folderPath(dest())), TransferWorkerResult::Done);
    // Reading the destination would give the same content through a copied link, so the kind of
    // file is checked separately.
    EXPECT_FALSE(QFileInfo(dest("link.txt")).isSymLink());
    EXPECT_EQ(readFile(dest("link.txt")), "target content");
}

// Removing a moved folder takes only what was moved: a file that appeared meanwhile stays with its folders, and the
// job says so: each folder left behind ends it in error, named in the report.
TEST_F(TransferRunTest, MovedFolderKeepsWhatWasNotMoved)
{
    writeFile(src("M/a.txt"), "aaa");
    writeFile(src("M/sub/b.txt"), "bbb");
    const QByteArray trigger = QFile::encodeName(src("M/sub/b.txt"));
    const QString late = src("M/sub/late.txt");
    // Runs when a path is opened through the fake. By the time b.txt is opened for its copy, the
    // job has gathered its items, so late.txt is in the folder but not on the list. The test for
    // its existence keeps it from being written twice.
    ops->onOpen = [&](const QByteArray& path) {
        if (path == trigger && !QFileInfo::exists(late))
            writeFile(late, "arrived during the move");
    };
    TransferWorker job;
    job.setFileOps(ops);
    EXPECT_EQ(runJob(job, {filePath(src("M"))}, folderPath(dest()), DragOperation::move), TransferWorkerResult::Error);
    EXPECT_EQ(listing(src()), QStringList({"M/", "M/sub/", "M/sub/late.txt"}));
    EXPECT_EQ(listing(dest()), QStringList({"M/", "M/a.txt", "M/sub/", "M/sub/b.txt"}));
    QStringList left;
    for (const TransferReportEntry& e : reportOf(job).allEntries()) {
        if (!e.error.isEmpty())
            left.append(e.sourcePath + ": " + e.error);
    }
    // sub can't go because it holds late.txt, and M can't go because it holds sub. The folder
    // inside is reported before the one around it.
    const QString reason = ": Could not remove the source: " + errnoText(ENOTEMPTY);
    EXPECT_EQ(left.join('\n').toStdString(), (QUrl::fromLocalFile(src("M/sub")).toString() + reason + '\n'
                                              + QUrl::fromLocalFile(src("M")).toString() + reason)
                                                 .toStdString());
}

// A subfolder of a moved folder that cannot be removed (here: inside a folder whose entries cannot change) is no
// longer only logged: the job ends in error and names it.
TEST_F(TransferRunTest, AMoveThatLeavesAFolderBehindEndsInError)
{
    writeFile(src("F/x.txt"), "x");
    QDir().mkpath(src("F/sub/e"));
    QDir().mkpath(dest("F")); // merged item by item
    const QByteArray sub = QFile::encodeName(src("F/sub"));
    const int fd = ::open(sub.constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    // The current flags are read first and the new one is added to them, so the folder's other
    // flags survive. Setting it takes a special right and a file system that knows it; without
    // either, the test is skipped.
    const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
                           && ::ioctl(fd, FS_IOC_SETFLAGS, &(flags = flags | FS_IMMUTABLE_FL)) == 0;
    if (!immutable) {
        ::close(fd);
        GTEST_SKIP() << "no immutable folders on this volume";
    }
    TransferWorker job;
    const auto result = runJob(job, {filePath(src("F"))}, folderPath(dest()), DragOperation::move);
    // The flag is cleared through the descriptor kept open since before the run, and before the
    // checks, because the folder could otherwise not be deleted afterwards.
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
    EXPECT_EQ(result, TransferWorkerResult::Error);
    EXPECT_EQ(listing(src()), QStringList({"F/", "F/sub/", "F/sub/e/"}));
    EXPECT_EQ(listing(dest()), QStringList({"F/", "F/sub/", "F/sub/e/", "F/x.txt"}));
    QStringList left;
    for (const TransferReportEntry& e : reportOf(job).allEntries()) {
        if (!e.error.isEmpty())
            left.append(e.name + ": " + e.error);
    }
    // e can't be taken out of the immutable sub, and sub can't be removed itself, hence EPERM for
    // both. F may still be changed, which is why x.txt has left it, but it holds sub and so fails
    // with ENOTEMPTY.
    EXPECT_EQ(left.join('\n').toStdString(), QStringList({"sub: Could not remove the source: " + errnoText(EPERM),
                                                          "e: Could not remove the source: " + errnoText(EPERM),
                                                          "F: Could not remove the source: " + errnoText(ENOTEMPTY)})
                                                 .join('\n')
                                                 .toStdString());
}

TEST_F(TransferRunTest, OverwriteReplacesTheOldFileWithMode0600)
{
    writeFile(src("x.sh"), "short");
    ::chmod(src("x.sh").toUtf8().constData(), 0755);
    // The old content is longer than the new one, so writing over it without cutting it would
    // leave a tail that the next comparison finds.
    writeFile(dest("x.sh"), "a much longer old content");
    TransferWorker job;
    EXPECT_EQ(runJob(job, {filePath(src("x.sh"))}, folderPath(dest())), TransferWorkerResult::Done);
    EXPECT_EQ(readFile(dest("x.sh")), "short");
    struct stat info {};
    ASSERT_EQ(::stat(dest("x.sh").toUtf8().constData(), &info), 0);
    // The mode comes neither from the source, which has 0755, nor from the file replaced. A new
    // file gets 0600 less the bits of the umask: with 022 that is still 0600.
    EXPECT_EQ(
        info.st_mode & 0777, 0600 & ~[] {
            // umask() can be read only by setting it. It belongs to the whole process, so the old
            // value is put back at once.
            const mode_t m = ::umask(0);
            ::umask(m);
            return m;
        }());
    EXPECT_EQ(listing(dest()), QStringList({"x.sh"})); // no temporary file left
}

// Injected failures: the copy's result carries the platform's text, nothing partial stays, a move keeps its sources,
// and an existing file at the destination keeps its old content.
TEST_F(TransferRunTest, InjectedFailuresLeaveNoPartialFile)
{
    struct Case {
        const char* what;
        std::function<void(FakeFileDescriptorOps&)> inject;
        QString error;
    };
    // Both kinds of limit lie below the file's 6 MiB, so the failure comes in the middle of a copy
    // and not at its start. The interrupted case makes sure that repeating interrupted calls
    // doesn't swallow the real error.
    const QList<Case> cases = {
        {"EIO on read", [](FakeFileDescriptorOps& f) { f.readFailAfter = 4 * 1024 * 1024; }, errnoText(EIO)},
        {"ENOSPC on write", [](FakeFileDescriptorOps& f) { f.writeFailAfter = 1000; }, errnoText(ENOSPC)},
        {"EIO on read, interrupted",
         [](FakeFileDescriptorOps& f) {
             f.interrupt = true;
             f.readFailAfter = 5000;
         },
         errnoText(EIO)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides are built anew for each case, so what one failure leaves behind can't pass
        // for the result of the next.
        QDir(src()).removeRecursively();
        QDir(dest()).removeRecursively();
        writeFile(src("F/big.bin"), pattern(6 * 1024 * 1024));
        writeFile(dest("F/big.bin"), "old");
        auto fake = std::make_shared<FakeFileDescriptorOps>();
        c.inject(*fake);
        TransferWorker job;
        job.setFileOps(fake);
        EXPECT_EQ(runJob(job, {filePath(src("F"))}, folderPath(dest()), DragOperation::move),
                  TransferWorkerResult::Error);
        EXPECT_EQ(readFile(dest("F/big.bin")), "old");
        EXPECT_EQ(listing(dest()), QStringList({"F/", "F/big.bin"}));
        EXPECT_EQ(readFile(src("F/big.bin")), pattern(6 * 1024 * 1024));
        // The big file is the item of interest, and the last entry of the report is its own.
        const TransferReportEntry entry = reportOf(job).allEntries().last();
        EXPECT_EQ(entry.copyResult, CopyResult::error(c.error));
        EXPECT_FALSE(entry.removed);
    }
}

TEST_F(TransferRunTest, InterruptionsAndShortWritesGiveTheExactBytes)
{
    const QByteArray content = pattern(9 * 1024 * 1024 + 17);
    writeFile(src("f.bin"), content);
    ops->interrupt = true;
    // An odd limit that doesn't divide a chunk evenly, so writes end at uneven places. The content
    // is 9,437,201 bytes, which takes at least 144 writes of up to 65,537 bytes; a copy that took
    // a short write for a whole one would lose bytes.
    ops->maxWrite = 65537;
    TransferWorker job;
    job.setFileOps(ops);
    EXPECT_EQ(runJob(job, {filePath(src("f.bin"))}, folderPath(dest())), TransferWorkerResult::Done);
    EXPECT_EQ(readFile(dest("f.bin")), content);
    EXPECT_GT(ops->interruptions, 10);
    EXPECT_GT(ops->writeCalls, 100);
}

TEST_F(TransferRunTest, ChunksAndTheirProgressInOrder)
{
    struct Case {
        qint64 size;
        QList<qint64> reads;
    };
    const qint64 MiB = 1024 * 1024;
    // The list gives the bytes of each read in order. A file of 10 MiB is read in 4, 4 and 2 MiB;
    // once the known size is reached there is no further read to find the end, unlike for the
    // empty file.
    const QList<Case> cases = {
        {0, {0}}, // a size of 0 says nothing: read until the end
        {4 * MiB, {4 * MiB}},
        {10 * MiB, {4 * MiB, 4 * MiB, 2 * MiB}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        QDir(dest()).removeRecursively();
        QDir().mkpath(dest());
        writeFile(src("f.bin"), pattern(c.size));
        auto fake = std::make_shared<FakeFileDescriptorOps>();
        TransferWorker job;
        job.setFileOps(fake);
        QList<qint64> seen;
        QObject::connect(&job, &TransferWorker::progressChanged, [&] {
            // The lambda is connected without a context object, so it runs on the thread that
            // emits the signal. This therefore checks that progress is announced on the main
            // thread.
            EXPECT_TRUE(isMainThread());
            // Zeros before the first bytes and repeats of the same value are left out, as the
            // signal may come for other changes too. What stays is one value per step forward.
            if (!seen.isEmpty() || job.totalProgressBytes() > 0)
                if (seen.isEmpty() || seen.last() != job.totalProgressBytes())
                    seen.append(job.totalProgressBytes());
        });
        EXPECT_EQ(runJob(job, {filePath(src("f.bin"))}, folderPath(dest())), TransferWorkerResult::Done);
        EXPECT_EQ(fake->readCounts, c.reads);
        QList<qint64> expected;
        qint64 sum = 0;
        for (qint64 r : c.reads) {
            // Turns the reads into running totals: 4, 4 and 2 MiB become 4, 8 and 10 MiB. The
            // empty file's read of 0 adds no step, so its list stays empty.
            if (r > 0)
                expected.append(sum += r);
        }
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(readFile(dest("f.bin")), pattern(c.size));
        // Only the empty file's speed is pinned to a number, 0.0, as it has no bytes to measure.
        // For the others the real demand is the next line: a speed that isn't negative.
        EXPECT_EQ(seenOf(job).speed.value(0), c.size == 0 ? 0.0 : seenOf(job).speed.value(0));
        EXPECT_GE(seenOf(job).speed.value(0), 0.0);
        EXPECT_EQ(job.totalProgressPercent(), c.size == 0 ? 0.0 : double(c.size) / double(job.totalSize()));
    }
}

// A job of many small files, each copied in far less than a quarter second, shows the rate at which its bytes
// arrive: its speed is measured across its files, in windows of more than a quarter second. Each file keeps its own
// figure, its average once it is done.
TEST_F(TransferRunTest, AJobOfSmallFilesShowsTheRateItsBytesArriveAt)
{
    constexpr int kFiles = 100;
    constexpr qint64 kSize = 64 * 1024;
    for (int i = 0; i < kFiles; ++i)
        writeFile(src(QString("many/f%1.bin").arg(i)), pattern(kSize));
    auto slow = std::make_shared<FakeFileDescriptorOps>();
    // The pause after each read makes the run slow enough to measure and keeps its pace from
    // depending on the disk alone.
    slow->afterRead = [](qint64) { QThread::msleep(6); };
    TransferWorker job;
    job.setFileOps(slow);
    double fastestJob = 0;
    // The highest speed shown during the run is kept, because the figure changes with every
    // window.
    QObject::connect(&job, &TransferWorker::progressChanged,
                     [&] { fastestJob = std::max(fastestJob, job.totalTransferSpeed()); });
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(runJob(job, {filePath(src("many"))}, folderPath(dest())), TransferWorkerResult::Done);
    // The mean is 6,553,600 bytes over the seconds of the whole run. If that took half a second,
    // it is about 13.1 million bytes/s, and the peak has to lie between 4.4 and 39.3 million. The
    // wide margin allows for uneven timing but not for a speed taken from single tiny files.
    const double mean = double(kFiles * kSize) / (double(took.nsecsElapsed()) / 1e9);
    EXPECT_GT(fastestJob, mean / 3) << "the job's speed over its files, against " << mean << " bytes/s in all";
    EXPECT_LT(fastestJob, mean * 3) << mean;
    EXPECT_EQ(job.totalTransferSpeedMBs(), job.totalTransferSpeed() / 1048576.0);
    // The last file's own figure: its average, from its own copy.
    EXPECT_GT(seenOf(job).speed.value(kFiles - 1), 0.0);
}

// Where the kernel's copy would go in steps of 64 KiB, the bytes go through a pipe of the copy's own, through
// interruptions and short splices, and the job still sees them in chunks of 4 MiB.
// Where the kernel cannot copy (across file systems), small files go through a buffer of their own size, not one of a
// whole chunk made (and cleared) for each of them.
TEST_F(TransferRunTest, SmallFilesGoThroughASmallBuffer)
{
    for (int i = 0; i < 3; ++i)
        writeFile(src(QString("S/f%1.dat").arg(i)), pattern(4096));
    TransferWorker job;
    job.setFileOps(ops); // no kernel copy: through the buffer
    EXPECT_EQ(runJob(job, {filePath(src("S"))}, folderPath(dest())), TransferWorkerResult::Done);
    EXPECT_TRUE(treesEqual(src("S"), dest("S")));
    // Shows that reads did go through the fake. Without it the upper limit below would also hold
    // for a run that never used the buffer.
    EXPECT_GT(ops->largestReadAsked, 0u);
    EXPECT_LE(ops->largestReadAsked, 64u * 1024);
}

TEST_F(TransferRunTest, ThroughAPipeTheJobSeesTheSameChunks)
{
    const qint64 MiB = 1024 * 1024;
    const QByteArray content = pattern(10 * MiB + 5);
    writeFile(src("f.bin"), content);
    ops->kernelCopy = true;
    // Together with kernelCopy this makes the fake act like a kernel whose own copy would move in
    // small steps, the condition under which the pipe is chosen.
    ops->smallSteps = true;
    ops->interrupt = true;
    ops->maxWrite = 65537;
    TransferWorker job;
    job.setFileOps(ops);
    QList<qint64> seen;
    QObject::connect(&job, &TransferWorker::progressChanged, [&] {
        if (job.totalProgressBytes() > 0 && (seen.isEmpty() || seen.last() != job.totalProgressBytes()))
            seen.append(job.totalProgressBytes());
    });
    EXPECT_EQ(runJob(job, {filePath(src("f.bin"))}, folderPath(dest())), TransferWorkerResult::Done);
    EXPECT_EQ(readFile(dest("f.bin")), content);
    // The pipe moves far smaller pieces, but progress is still told per chunk: after 4 MiB, after
    // 8 MiB, and at the end with the remaining 2 MiB and 5 bytes.
    EXPECT_EQ(seen, QList<qint64>({4 * MiB, 8 * MiB, 10 * MiB + 5}));
    // No splice into the pipe can carry more than the pipe holds, so at least this many are needed
    // for the content.
    EXPECT_GE(ops->splicedIn.size(), 10 * MiB / ContentMover::kPipeSize);
    for (const qint64 n : ops->splicedIn)
        EXPECT_LE(n, ContentMover::kPipeSize);
    // Short splices out mean that one filling of the pipe takes several steps to empty. A copy
    // that refilled it after the first would mix up or lose bytes.
    EXPECT_GT(ops->splicedOut.size(), ops->splicedIn.size());
    // No ordinary read took place, so the bytes really went through the pipe and not through the
    // buffer.
    EXPECT_TRUE(ops->readCounts.isEmpty());
    EXPECT_GT(ops->interruptions, 10);
}

// A way of copying the files refuse gives way to the next while nothing is held in the pipe; a failure with bytes
// in it fails the copy, which leaves nothing behind.
TEST_F(TransferRunTest, APipeThatCannotServeGivesWayOrFailsTheCopy)
{
    struct Case {
        const char* what;
        std::function<void(FakeFileDescriptorOps&)> inject;
        QString error; // empty: the copy is done
        bool spliced;
    };
    // The first two cases are settled before a byte enters the pipe, so another way can start over
    // from nothing. In the last two the bytes have already left the source for the pipe, so even
    // EINVAL, which makes the job switch on the way in, ends the copy on the way out.
    const QList<Case> cases = {
        {"a source that cannot be spliced", [](FakeFileDescriptorOps& f) { f.spliceInErrno = EINVAL; }, {}, false},
        {"a file system with a copy of its own", [](FakeFileDescriptorOps& f) { f.smallSteps = false; }, {}, false},
        {"no room for the bytes in the pipe", [](FakeFileDescriptorOps& f) { f.spliceOutErrno = ENOSPC; },
         errnoText(ENOSPC), true},
        {"a copy that cannot be spliced into", [](FakeFileDescriptorOps& f) { f.spliceOutErrno = EINVAL; },
         errnoText(EINVAL), true},
    };
    const QByteArray content = pattern(6 * 1024 * 1024 + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(src()).removeRecursively();
        QDir(dest()).removeRecursively();
        QDir().mkpath(dest());
        writeFile(src("F/big.bin"), content);
        auto fake = std::make_shared<FakeFileDescriptorOps>();
        fake->kernelCopy = true;
        fake->smallSteps = true;
        // The case comes after the two settings above because one case turns smallSteps off again;
        // in the other order that would be undone.
        c.inject(*fake);
        TransferWorker job;
        job.setFileOps(fake);
        const bool done = c.error.isEmpty();
        EXPECT_EQ(runJob(job, {filePath(src("F"))}, folderPath(dest()), DragOperation::move),
                  done ? TransferWorkerResult::Done : TransferWorkerResult::Error);
        // Tells whether the pipe was used at all. A finished copy alone wouldn't show which way
        // the bytes went.
        EXPECT_EQ(fake->splicedIn.isEmpty(), !c.spliced);
        if (done) {
            EXPECT_EQ(readFile(dest("F/big.bin")), content);
            continue;
        }
        // The partial copy is gone and only its folder stays, while the source below is whole
        // although a move was asked for.
        EXPECT_EQ(listing(dest()), QStringList({"F/"}));
        EXPECT_EQ(readFile(src("F/big.bin")), content);
        ASSERT_FALSE(reportOf(job).allEntries().isEmpty());
        EXPECT_EQ(reportOf(job).allEntries().last().copyResult, CopyResult::error(c.error));
    }
}

TEST_F(TransferRunTest, ASourceThatGrowsWhileCopiedIsCopiedWholeAndPassesItsCheck)
{
    writeFile(src("log.txt"), "0123456789");
    auto fake = std::make_shared<FakeFileDescriptorOps>();
    // exchange() gives back the old value while setting the new one, so the five bytes are
    // appended after the first read and not again. The flag lives in the lambda itself, which
    // therefore has to be mutable.
    fake->afterRead = [&, grown = false](qint64) mutable {
        if (!std::exchange(grown, true)) {
            QFile file(src("log.txt"));
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("abcde");
        }
    };
    TransferWorker job;
    job.setFileOps(fake);
    EXPECT_EQ(runJob(job, {filePath(src("log.txt"))}, folderPath(dest()), DragOperation::move),
              TransferWorkerResult::Done);
    // The file had 10 bytes when the job began and has 15 at the end. A copy that stopped at the
    // first figure would lose the last five, since the move then deletes the source.
    EXPECT_EQ(readFile(dest("log.txt")), "0123456789abcde");
    EXPECT_FALSE(QFileInfo::exists(src("log.txt")));
}

// Small files are copied side by side; what the GUI thread and the report see stays in item order, and a failure
// among them touches only its own item.
TEST_F(TransferRunTest, ManySmallFilesCopiedSideBySideStayInOrder)
{
    const int files = 300;
    // Mostly tiny files, and every 25th of a few MiB: copied in several chunks on a helper, its batch cut short, its
    // progress kept back or shown as it goes.
    for (int i = 0; i < files; ++i)
        writeFile(src(QString("D/f%1").arg(i, 3, 10, QChar('0'))),
                  i % 25 == 24 ? pattern(5 * 1024 * 1024 + i) : QByteArray::number(i).repeated(i % 7 + 1));
    for (const auto operation : {DragOperation::copy, DragOperation::move}) {
        SCOPED_TRACE(int(operation));
        QDir(dest()).removeRecursively();
        QDir().mkpath(dest("D/f150")); // a folder where one file should go: that copy fails
        // The reference lies beside D, not in it, so the job doesn't transfer it. It's needed to
        // compare contents after the move and to bring D back for the next pass.
        const QString before = src("before");
        QProcess::execute("cp", {"-r", src("D"), before});
        TransferWorker job;
        bool contiguous = true;
        bool growing = true;
        qint64 shown = 0;
        QObject::connect(&job, &TransferWorker::progressChanged, [&] {
            const auto& names = job.filesInProgressNames();
            // The files in progress have to form an unbroken run of indexes: keys 5 to 8 hold 4
            // names, as 8 - 5 + 1 = 4. firstKey() and lastKey() need a map with at least one
            // entry, so a name has to be there by the time progress is announced.
            contiguous = contiguous && names.lastKey() - names.firstKey() + 1 == names.size();
            // The bytes shown may stand still but not go back, even when a later file is finished
            // before an earlier one.
            growing = growing && job.totalProgressBytes() >= shown;
            shown = job.totalProgressBytes();
        });
        EXPECT_EQ(runJob(job, {filePath(src("D"))}, folderPath(dest()), operation), TransferWorkerResult::Error);
        EXPECT_TRUE(contiguous);
        EXPECT_TRUE(growing);
        EXPECT_EQ(seenOf(job).names.size(), files);
        const auto& entries = reportOf(job).allEntries();
        ASSERT_EQ(entries.size(), files);
        // A QMap gives its values in the order of its keys, here the index of the item, whatever
        // order the copies ended in.
        const QStringList published = seenOf(job).names.values(); // in item order
        for (int i = 0; i < files; ++i) {
            const QString& name = entries[i].name;
            const bool failing = name == "f150";
            EXPECT_EQ(name, published.value(i)) << i;
            EXPECT_EQ(entries[i].copyResult.isDone(), !failing) << i;
            EXPECT_EQ(entries[i].removed, operation == DragOperation::move && !failing) << i;
            if (!failing) {
                EXPECT_EQ(readFile(dest("D/" + name)), readFile(before + "/" + name)) << i;
            }
        }
        // After the move only the file whose copy failed is left; after the copy the sources are
        // as they were.
        EXPECT_EQ(listing(src("D")), operation == DragOperation::move ? QStringList({"f150"}) : listing(before));
        QDir(src("D")).removeRecursively();
        // Renaming restores D and also frees the name "before". If that folder were still there in
        // the next pass, cp -r would put D inside it instead of making it anew.
        QDir().rename(before, src("D"));
    }
}

TEST_F(TransferRunTest, SeveralJobsAtOnce)
{
    for (int i = 0; i < 4; ++i)
        writeFile(src(QString("J%1/f.bin").arg(i)), pattern(3 * 1024 * 1024 + i));
    // A TransferWorker is a QObject and can be neither copied nor moved, so the vector holds
    // pointers.
    std::vector<std::unique_ptr<TransferWorker>> jobs;
    QList<QFuture<TransferWorkerResult>> futures;
    for (int i = 0; i < 4; ++i) {
        jobs.push_back(std::make_unique<TransferWorker>());
        // transfer() is called directly because runJob gives back a finished result, which would
        // run the jobs one after the other.
        futures.append(jobs.back()->transfer({filePath(src(QString("J%1").arg(i)))}, folderPath(dest()),
                                             DragOperation::copy, TransferWorkerValidationType::Size));
    }
    EXPECT_TRUE(waitUntil([&] {
        return std::all_of(jobs.begin(), jobs.end(),
                           [](const auto& j) { return j->status() == TransferWorkerStatus::Finished; });
    }));
    for (int i = 0; i < 4; ++i) {
        // The sizes differ by a byte from job to job, so a mix-up between them would show in the
        // comparison of the contents.
        EXPECT_EQ(futures[i].result(), TransferWorkerResult::Done);
        EXPECT_EQ(readFile(dest(QString("J%1/f.bin").arg(i))), pattern(3 * 1024 * 1024 + i));
    }
}

TEST_F(TransferRunTest, AJobDeletedWhileRunningLetsTheRunFinish)
{
    writeFile(src("f.bin"), pattern(12 * 1024 * 1024));
    auto* job = new TransferWorker();
    QFuture<TransferWorkerResult> future = job->transfer({filePath(src("f.bin"))}, folderPath(dest()),
                                                         DragOperation::copy, TransferWorkerValidationType::Size);
    // The job goes while its run has just been started. From here on the future is the one way to
    // learn the outcome, so the run must not depend on the object to finish.
    delete job;
    EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }));
    // Lets whatever the run has queued for this thread be delivered while the job is already gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(future.result(), TransferWorkerResult::Done);
    EXPECT_EQ(readFile(dest("f.bin")), pattern(12 * 1024 * 1024));
}

// A real full volume: a 2 MiB tmpfs. c.bin alone is larger than the room left, whenever it comes; the others fit.
TEST_F(TransferRunTest, ARealFullDiskEndsInErrorAndKeepsEverySource)
{
    SmallTmpfs small(2 * 1024 * 1024);
    if (!small.mounted())
        GTEST_SKIP() << small.problem().toStdString();
    // a.bin and b.bin take 1,300 KiB of the 2,048, so both fit; the 2,048 KiB of c.bin leave no
    // room for anything else.
    writeFile(src("D/a.bin"), pattern(600 * 1024));
    writeFile(src("D/b.bin"), pattern(700 * 1024));
    writeFile(src("D/c.bin"), pattern(2 * 1024 * 1024));
    writeFile(small.filePath("D/c.bin"), "old");
    // The free-space check sees room (as a volume filling up meanwhile would); the writes meet the real limit.
    ops->available = qint64(1) << 40;
    TransferWorker job;
    job.setFileOps(ops);
    const auto result = runJob(job, {filePath(src("D"))}, folderPath(small.path()), DragOperation::move);
    const QStringList left = listing(small.path());
    EXPECT_EQ(result, TransferWorkerResult::Error);
    // A temporary copy left behind would hold on to the very space that ran out.
    for (const QString& entry : left)
        EXPECT_FALSE(entry.contains(".part")) << entry.toStdString();
    EXPECT_EQ(readFile(small.filePath("D/c.bin")), "old");
    EXPECT_EQ(readFile(small.filePath("D/a.bin")), pattern(600 * 1024));
    EXPECT_EQ(readFile(small.filePath("D/b.bin")), pattern(700 * 1024));
    EXPECT_EQ(readFile(src("D/c.bin")), pattern(2 * 1024 * 1024));
    // Two of the three were copied and so left the source. The one that didn't fit stays, with its
    // folder.
    EXPECT_EQ(listing(src()), QStringList({"D/", "D/c.bin"}));
    for (const TransferReportEntry& entry : reportOf(job).allEntries()) {
        if (!entry.copyResult.isDone()) {
            // The report holds the source as a URL, so it's turned back into a local path before
            // the disk is asked.
            EXPECT_TRUE(QFileInfo::exists(QUrl(entry.sourcePath).toLocalFile())) << entry.name.toStdString();
        }
    }
}

// The free-space check counts what the files take on the destination: each its size rounded up to the volume's
// blocks and an inode, each folder made there (the dropped one too) its inode, a block and its entries' share of
// blocks. A job that does not fit is refused before anything is written.
TEST_F(TransferRunTest, FreeSpaceCountsBlocksAndInodes)
{
    struct Case {
        const char* what;
        bool ext4;   // else a tmpfs of `size` with `options`
        qint64 size; // the tmpfs's size, or the bytes left free on the ext4 volume
        const char* options;
        int files;
    };
    // The sources lie on a tmpfs, whose folders say little of what they take elsewhere.
    SmallTmpfs sources(16 * 1024 * 1024);
    if (!sources.mounted())
        GTEST_SKIP() << sources.problem().toStdString();
    // In the first case 400 files hold just 4,000 bytes but take a block each, and 1 MiB has 256
    // of 4 KiB. With nr_inodes=41 the root of the tmpfs uses one, which leaves 40 for 40 files and
    // none for the folder D. On ext4 2,000 files use 2,000 of 2,045 blocks, and the 45 left are
    // too few for a folder with 2,000 names and what goes with it.
    for (const Case& c :
         {Case{"blocks: 400 files of 10 bytes on 256 blocks", false, 1024 * 1024, "", 400},
          Case{"inodes: 100 files on 50 inodes", false, 8 * 1024 * 1024, "nr_inodes=50", 100},
          Case{"the folder's inode: 40 files on 40 free inodes", false, 8 * 1024 * 1024, "nr_inodes=41", 40},
          Case{"the folder's blocks: 2,000 files of 10 bytes on 2,045 blocks of ext4", true, 2045 * 1024, "", 2000}}) {
        SCOPED_TRACE(c.what);
        // Both live for one pass only, so each case gets a volume of its own.
        std::optional<SmallTmpfs> tmpfs;
        std::optional<VolumeImage> ext4;
        QString volume;
        if (c.ext4) {
            ext4.emplace(VolumeImage::Format::Ext4, 8 * 1024 * 1024);
            if (!ext4->mounted())
                GTEST_SKIP() << ext4->problem().toStdString();
            // The root of the ext4 volume isn't empty, as the space is filled up there. A folder
            // of its own lets the listing below show what the job alone has written.
            volume = ext4->path() + "/to";
            QDir().mkpath(volume);
            ASSERT_TRUE(fillLeaving(ext4->path(), c.size));
        } else {
            tmpfs.emplace(c.size, c.options);
            if (!tmpfs->mounted())
                GTEST_SKIP() << tmpfs->problem().toStdString();
            volume = tmpfs->path();
        }
        const QString from = sources.filePath("D");
        QDir(from).removeRecursively();
        for (int i = 0; i < c.files; ++i)
            writeFile(from + QString("/f%1.txt").arg(i, 4, 10, QChar('0')), "0123456789");
        // A refused move has to leave this list unchanged.
        const QStringList before = listing(from);
        TransferWorker job;
        EXPECT_EQ(runJob(job, {filePath(from)}, folderPath(volume), DragOperation::move),
                  TransferWorkerResult::NotEnoughDiskSpace);
        EXPECT_EQ(listing(volume), QStringList());
        EXPECT_EQ(listing(from), before);
    }
}

// Many small folders onto real volumes of each kind: the free-space check counts what the finished copy takes as its
// file system does, at most a quarter more, so that a job that fits is taken and one that does not is refused before
// anything is written.
TEST_F(TransferRunTest, FreeSpaceCountsFoldersAsTheirFileSystemDoes)
{
    SmallTmpfs sources(16 * 1024 * 1024);
    if (!sources.mounted())
        GTEST_SKIP() << sources.problem().toStdString();
    constexpr int kFolders = 300;
    const QString from = sources.filePath("D");
    for (int i = 0; i < kFolders; ++i) {
        // A short and a long name in each folder, as the room a name takes in a folder depends on
        // its length on some file systems.
        for (const char* name : {"a.txt", "notes from the meeting.txt"})
            writeFile(from + QString("/folder %1/").arg(i) + name, QByteArray(100, 'x'));
    }
    struct Case {
        const char* what;
        std::function<QString(std::optional<VolumeImage>&, std::optional<SmallTmpfs>&)> mount; // its path, or empty
    };
    const auto imageOf = [](VolumeImage::Format format, int block) {
        // The volume is created in the caller's variable and not in the lambda, so it stays
        // mounted after the call for as long as the pass needs it.
        return [format, block](std::optional<VolumeImage>& volume, std::optional<SmallTmpfs>&) {
            volume.emplace(format, 64 * 1024 * 1024, block);
            return volume->mounted() ? volume->path() : QString();
        };
    };
    const QList<Case> cases = {
        {"ext4, blocks of 1 KiB", imageOf(VolumeImage::Format::Ext4, 1024)},
        {"ext4, blocks of 4 KiB", imageOf(VolumeImage::Format::Ext4, 4096)},
        {"exFAT", imageOf(VolumeImage::Format::Exfat, 0)},
        {"tmpfs",
         [](std::optional<VolumeImage>&, std::optional<SmallTmpfs>& tmpfs) {
             tmpfs.emplace(64 * 1024 * 1024);
             return tmpfs->mounted() ? tmpfs->path() : QString();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<VolumeImage> image;
        std::optional<SmallTmpfs> tmpfs;
        const QString volume = c.mount(image, tmpfs);
        if (volume.isEmpty()) {
            // Reported as a failure, not a skip: a skip would end the test and leave the remaining
            // file systems untried.
            ADD_FAILURE() << "no volume: " << (image ? image->problem() : tmpfs->problem()).toStdString();
            continue;
        }
        const QString to = volume + "/to";
        QDir().mkpath(to);
        ::sync();
        // Runs one job, checks its result and gives back the bytes the check counted, taken from
        // the log as in FreeSpaceBoundary, or -1 if no such line was written. The sync at its end
        // lets the file system settle its delayed writes, so that the free space read next
        // includes them.
        const auto run = [&](TransferWorkerResult expected) {
            CapturingSink::shared().take();
            TransferWorker job;
            EXPECT_EQ(runJob(job, {filePath(from)}, folderPath(to)), expected);
            ::sync();
            const QStringList said = CapturingSink::shared().take().filter("Size available: ");
            return said.isEmpty() ? qint64(-1) : said[0].section(' ', 2, 2).toLongLong();
        };
        // What the finished copy takes, against what the check counted.
        const qint64 before = freeBytesAt(volume);
        const qint64 counted = run(TransferWorkerResult::Done);
        const qint64 taken = before - freeBytesAt(volume);
        ASSERT_GT(taken, 0);
        const double ratio = double(counted) / double(taken);
        std::printf("%s: counted %lld, taken %lld bytes: %.3fx\n", c.what, static_cast<long long>(counted),
                    static_cast<long long>(taken), ratio);
        // Counting less than is taken would let a job run into a full volume; counting more than a
        // quarter too much would refuse jobs that fit. If the copy takes 2,000,000 bytes, the
        // count may be up to 2,500,000.
        EXPECT_GE(ratio, 1.0);
        EXPECT_LE(ratio, 1.25);
        // As much free as the check counts: taken. A block less than the copy takes: refused, nothing written.
        struct statvfs info {};
        ASSERT_EQ(::statvfs(QFile::encodeName(volume).constData(), &info), 0);
        const qint64 block = static_cast<qint64>(info.f_frsize);
        for (const bool fits : {true, false}) {
            SCOPED_TRACE(fits ? "fits" : "does not fit");
            // The earlier copy and the earlier filler both go first, as either would take part of
            // the room that is about to be measured out.
            QDir(to + "/D").removeRecursively();
            QFile::remove(volume + "/filler");
            // Free space comes in whole blocks, so the need is raised to reach the next one:
            // 10,000 bytes with blocks of 4,096 become 14,095, in which three blocks or 12,288
            // bytes fit. The other case leaves one block less than the copy was seen to take,
            // which is below the count as well.
            ASSERT_TRUE(fillLeaving(volume, fits ? counted + block - 1 : taken - block));
            run(fits ? TransferWorkerResult::Done : TransferWorkerResult::NotEnoughDiskSpace);
            if (!fits) {
                EXPECT_EQ(listing(to), QStringList());
            }
        }
    }
}

// A destination the job cannot write says why, as every other failure does: a read-only file system.
TEST_F(TransferRunTest, AReadOnlyDestinationSaysSo)
{
    SmallTmpfs volume;
    if (!volume.mounted())
        GTEST_SKIP() << volume.problem().toStdString();
    // E has to be made while the volume can still be written. It gives the job a folder that
    // exists there, beside N, which it would have to create, and f.txt, which needs none.
    QDir().mkpath(volume.filePath("E"));
    if (!volume.makeReadOnly())
        GTEST_SKIP() << "cannot make the tmpfs read-only here";
    writeFile(src("f.txt"), "f");
    writeFile(src("E/x.txt"), "x");
    writeFile(src("N/y.txt"), "y");
    TransferWorker job;
    EXPECT_EQ(runJob(job, {filePath(src("f.txt")), filePath(src("E")), filePath(src("N"))}, folderPath(volume.path()),
                     DragOperation::move),
              TransferWorkerResult::Error);
    QStringList errors;
    for (const TransferReportEntry& e : reportOf(job).allEntries())
        errors.append(e.name + ": " + (e.copyResult.isError() ? e.copyResult.message() : QString("done")));
    // Sorted so that the comparison doesn't depend on the order of the entries.
    errors.sort();
    const QString rofs = errnoText(EROFS);
    // Each file names the read-only file system as its reason, including y.txt, whose folder could
    // not even be created.
    EXPECT_EQ(errors, QStringList({"f.txt: " + rofs, "x.txt: " + rofs, "y.txt: " + rofs}));
    EXPECT_EQ(listing(src()), QStringList({"E/", "E/x.txt", "N/", "N/y.txt", "f.txt"}));
}

// A sparse file is copied with its holes as holes (as cp does), whichever way the bytes go, and the free-space check
// counts the data it holds, not its length.
TEST_F(TransferRunTest, SparseFilesKeepTheirHoles)
{
    const qint64 MiB = 1024 * 1024;
    const auto makeSparse = [](const QString& path, qint64 length, qint64 dataAt, const QByteArray& data) {
        QDir().mkpath(QFileInfo(path).path());
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // ftruncate sets the length without writing anything, and pwrite fills just the piece at
        // dataAt. The rest before and after it stays a hole.
        const bool ok = fd >= 0 && ::ftruncate(fd, length) == 0
                        && ::pwrite(fd, data.constData(), size_t(data.size()), dataAt) == data.size();
        if (fd >= 0)
            ::close(fd);
        return ok;
    };
    const auto allocated = [](const QString& path) {
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        // st_blocks counts units of 512 bytes, whatever the block size of the file system is.
        return qint64(info.st_blocks) * 512;
    };
    const QByteArray data = pattern(MiB);
    ASSERT_TRUE(makeSparse(src("s.bin"), 64 * MiB, 16 * MiB, data));
    // The file holds 1 MiB of data. If more than 4 MiB are taken for it, the volume has filled the
    // holes and the test would prove nothing.
    if (allocated(src("s.bin")) > 4 * MiB)
        GTEST_SKIP() << "the file system keeps no holes";
    // Holes read as zeros, so the expected content is 64 MiB of zeros with the data put in at 16
    // MiB.
    QByteArray expected(64 * MiB, '\0');
    expected.replace(16 * MiB, MiB, data);
    for (const bool kernel : {false, true}) {
        SCOPED_TRACE(kernel);
        // The copy of the previous pass is removed, so the room measured below belongs to the new
        // one.
        QFile::remove(dest("s.bin"));
        auto fake = std::make_shared<FakeFileDescriptorOps>();
        fake->kernelCopy = kernel;
        TransferWorker job;
        job.setFileOps(fake);
        EXPECT_EQ(runJob(job, {filePath(src("s.bin"))}, folderPath(dest())), TransferWorkerResult::Done);
        EXPECT_EQ(QFileInfo(dest("s.bin")).size(), 64 * MiB);
        // Allows 1 MiB beyond the data for what the file system rounds up, far less than the 64
        // MiB a filled copy would take.
        EXPECT_LE(allocated(dest("s.bin")), 2 * MiB);
        EXPECT_TRUE(readFile(dest("s.bin")) == expected);
        // Progress goes by the length of the file, holes included, so it still reaches the end
        // although only 1 MiB was copied.
        EXPECT_EQ(job.totalProgressBytes(), 64 * MiB);
    }

    // 10 GiB long, 1 MiB of data, 1 GiB free: room enough.
    ASSERT_TRUE(makeSparse(src("huge.bin"), 10240 * MiB, 5000 * MiB, data));
    auto fake = std::make_shared<FakeFileDescriptorOps>();
    fake->available = 1024 * MiB;
    TransferWorker job;
    job.setFileOps(fake);
    EXPECT_EQ(runJob(job, {filePath(src("huge.bin"))}, folderPath(dest())), TransferWorkerResult::Done);
    EXPECT_EQ(QFileInfo(dest("huge.bin")).size(), 10240 * MiB);
    EXPECT_LE(allocated(dest("huge.bin")), 2 * MiB);
}

// A finished job keeps what its row shows (the counters, the totals, one file name); the per-file values and the
// report, dumped by then, are let go.
TEST_F(TransferRunTest, AFinishedJobKeepsOnlyWhatItsRowShows)
{
    for (int i = 0; i < 40; ++i)
        writeFile(src(QString("D/f%1").arg(i)), "1234");
    TransferWorker job;
    EXPECT_EQ(runJob(job, {filePath(src("D"))}, folderPath(dest())), TransferWorkerResult::Done);
    // Gathered by the test while the job ran, which is why the names are still there after the job
    // has dropped its own.
    EXPECT_EQ(seenOf(job).names.size(), 40);
    EXPECT_EQ(reportOf(job).allEntries().size(), 40); // held by the test since the run began
    // One name is kept for the row, whereas the values per file below are empty and the pointer to
    // the report is null. Code that runs after the end of a job must not expect them.
    EXPECT_EQ(job.filesInProgressNames().size(), 1);
    EXPECT_TRUE(job.filesInProgressBytes().isEmpty());
    EXPECT_TRUE(job.filesInProgressSpeed().isEmpty());
    EXPECT_TRUE(job.filesInProgressSpeedMBs().isEmpty());
    EXPECT_EQ(job.report(), nullptr);
    EXPECT_EQ(job.totalNrOfFiles(), 40);
    // Forty files of 4 bytes each.
    EXPECT_EQ(job.totalProgressBytes(), 160);
    EXPECT_DOUBLE_EQ(job.totalProgressPercent(), 160.0 / double(job.totalSize()));
}

} // namespace
