// Moves within one file system: renamed, never copied, and recorded as a copy whose source went.
#include "TransferFixture.h"

#include "Model/Urls.h"

#include "Transfer/TransferPaths.h"
#include "Transfer/TransferRun.h"

#include <QScopeGuard>

#include <algorithm>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TransferRenameTest : public TransferFixture {
protected:
    static struct stat statOf(const QString& path)
    {
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        return info;
    }
};

// A dropped folder whose name is free at the destination is renamed whole, as mv does: the same files arrive with
// their modes and times, the report and progress read as for a copy whose sources went, and across file systems
// the same folder goes the copy way.
TEST_F(TransferRenameTest, AMovedFolderIsRenamedOrCopiedAcross)
{
    for (const int moveErrno : {0, EXDEV}) {
        SCOPED_TRACE(moveErrno);
        QDir(dest()).removeRecursively();
        QDir().mkpath(dest());
        writeFile(src("A/a.txt"), "aaa");
        writeFile(src("A/B/b.txt"), "bbbbb");
        ASSERT_EQ(::chmod(QFile::encodeName(src("A/a.txt")).constData(), 0751), 0);
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(src("A/a.txt")).constData(), old, 0), 0);
        const ino_t inode = statOf(src("A/a.txt")).st_ino;
        auto fake = std::make_shared<FakeFileDescriptorOps>();
        fake->moveErrno = moveErrno;
        TransferWorker job;
        job.setFileOps(fake);
        EXPECT_EQ(runJob(job, {filePath(src("A"))}, folderPath(dest()), DragOperation::move),
                  TransferWorkerResult::Done);
        EXPECT_EQ(listing(src()), QStringList());
        EXPECT_EQ(listing(dest()), QStringList({"A/", "A/B/", "A/B/b.txt", "A/a.txt"}));
        EXPECT_EQ(readFile(dest("A/B/b.txt")), "bbbbb");
        const struct stat moved = statOf(dest("A/a.txt"));
        EXPECT_EQ(moved.st_ino == inode, moveErrno == 0);
        if (moveErrno == 0) {
            EXPECT_EQ(fake->moveCalls, 1); // the folder in one step
            EXPECT_EQ(moved.st_mode & 07777, 0751u);
            EXPECT_EQ(moved.st_mtim.tv_sec, 1000000000);
            EXPECT_EQ(fake->fsyncCalls, 0);
        }

        const auto& entries = reportOf(job).allEntries();
        ASSERT_EQ(entries.size(), 3);
        for (const TransferReportEntry& e : entries) {
            SCOPED_TRACE(e.name.toStdString());
            const bool folder = e.name == "B";
            EXPECT_EQ(e.copyResult, CopyResult::done());
            EXPECT_EQ(e.validationType,
                      folder ? TransferWorkerValidationType::Off : TransferWorkerValidationType::Size);
            EXPECT_EQ(e.validationResult, !folder);
            EXPECT_EQ(e.removed, !folder);
            EXPECT_TRUE(e.destPath.startsWith(QUrl::fromLocalFile(dest("A/")).toString()));
        }
        EXPECT_EQ(job.totalNrOfFiles(), 3);
        EXPECT_EQ(job.totalProgressBytes(), 8); // the files' bytes, done at once
        QList<qint64> perFile = seenOf(job).bytes.values();
        std::sort(perFile.begin(), perFile.end());
        EXPECT_EQ(perFile, QList<qint64>({3, 5}));
        EXPECT_EQ(fakes.sound->played.takeLast(), "Chime.mp3");
    }
}

// Where the system refuses statx() (an old kernel, a sandbox's filter), the attributes come from fstatat() and a move
// renames as before: the folder and the file keep their inodes, the report and counters are whole.
TEST_F(TransferRenameTest, AMoveRenamesWhereStatxIsRefused)
{
    static int refusal = 0;
    static int refused = 0;
    const auto restore = qScopeGuard([] { TransferPaths::replaceStatx(nullptr); });
    for (const int error : {ENOSYS, EPERM}) {
        SCOPED_TRACE(error);
        refusal = error;
        refused = 0;
        TransferPaths::replaceStatx([](int, const char*, int, unsigned, struct statx*) {
            ++refused;
            errno = refusal;
            return -1;
        });
        QDir(dest()).removeRecursively();
        QDir().mkpath(dest());
        writeFile(src("A/B/b.txt"), "bbbbb");
        writeFile(src("c.txt"), "cc");
        const ino_t inodes[] = {statOf(src("A/B/b.txt")).st_ino, statOf(src("c.txt")).st_ino};
        TransferWorker job;
        EXPECT_EQ(runJob(job, {filePath(src("A")), filePath(src("c.txt"))}, folderPath(dest()), DragOperation::move),
                  TransferWorkerResult::Done);
        EXPECT_EQ(refused, 1); // asked once, then left alone
        EXPECT_EQ(listing(src()), QStringList());
        EXPECT_EQ(listing(dest()), QStringList({"A/", "A/B/", "A/B/b.txt", "c.txt"}));
        EXPECT_EQ(statOf(dest("A/B/b.txt")).st_ino, inodes[0]); // renamed, not copied
        EXPECT_EQ(statOf(dest("c.txt")).st_ino, inodes[1]);
        EXPECT_EQ(reportOf(job).allEntries().size(), 3);
        EXPECT_EQ(job.totalProgressBytes(), 7);
    }
}

// A move that renames needs no room: it is not refused on a full disk. What goes the copy way still counts.
TEST_F(TransferRenameTest, OnlyBytesThatAreCopiedNeedFreeSpace)
{
    for (const int moveErrno : {0, EXDEV}) {
        SCOPED_TRACE(moveErrno);
        writeFile(src("A/a.txt"), "aaa");
        auto fake = std::make_shared<FakeFileDescriptorOps>();
        fake->moveErrno = moveErrno;
        fake->available = 0;
        TransferWorker job;
        job.setFileOps(fake);
        CapturingSink::shared().take();
        // The device says the files rename; one refused (EXDEV after all, as across a bind mount) is copied.
        EXPECT_EQ(runJob(job, {filePath(src("A"))}, folderPath(dest()), DragOperation::move),
                  TransferWorkerResult::Done);
        EXPECT_TRUE(CapturingSink::shared().take().contains("Size available: 0 > 0 = false"));
        EXPECT_EQ(readFile(dest("A/a.txt")), "aaa");
        QDir(dest("A")).removeRecursively();
    }
    // A copy counts every byte.
    writeFile(src("c.txt"), "ccc");
    auto fake = std::make_shared<FakeFileDescriptorOps>();
    fake->available = 0;
    TransferWorker copy;
    copy.setFileOps(fake);
    EXPECT_EQ(runJob(copy, {filePath(src("c.txt"))}, folderPath(dest())), TransferWorkerResult::NotEnoughDiskSpace);
}

// The free-space check counts what each item really costs: nothing for a folder renamed whole, whatever it holds (a
// mount inside it goes along, as with mv), and every byte of what is reached through another mount, which rename()
// cannot reach although the file system is the same (a bind mount): that is copied, and refused before anything of
// the job moves.
TEST_F(TransferRenameTest, FreeSpaceCountsWhatCrossesAMount)
{
    writeFile(src("F/a.txt"), "aaa");
    QDir().mkpath(src("F/m"));
    QDir().mkpath(root() + "/real");
    QDir().mkpath(root() + "/bound");
    if (::mount("tmpfs", QFile::encodeName(src("F/m")).constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount here";
    const auto unmount = qScopeGuard([&] {
        ::umount(QFile::encodeName(dest("F/m")).constData());
        ::umount(QFile::encodeName(src("F/m")).constData());
        ::umount(QFile::encodeName(root() + "/bound").constData());
    });
    writeFile(src("F/m/on-tmpfs.txt"), "tmpfs");
    ASSERT_EQ(::mount(QFile::encodeName(root() + "/real").constData(), QFile::encodeName(root() + "/bound").constData(),
                      nullptr, MS_BIND, nullptr),
              0);
    writeFile(root() + "/bound/b.txt", "reached through a bind mount");

    auto fake = std::make_shared<FakeFileDescriptorOps>();
    fake->moveErrno = 0;
    fake->available = 0; // a full disk
    TransferWorker whole;
    whole.setFileOps(fake);
    EXPECT_EQ(runJob(whole, {filePath(src("F"))}, folderPath(dest()), DragOperation::move), TransferWorkerResult::Done);
    EXPECT_EQ(readFile(dest("F/m/on-tmpfs.txt")), "tmpfs");
    EXPECT_FALSE(QFileInfo::exists(src("F")));

    TransferWorker bound;
    bound.setFileOps(fake);
    EXPECT_EQ(runJob(bound, {filePath(root() + "/bound/b.txt")}, folderPath(dest()), DragOperation::move),
              TransferWorkerResult::NotEnoughDiskSpace);
    EXPECT_EQ(readFile(root() + "/real/b.txt"), "reached through a bind mount");
    EXPECT_FALSE(QFileInfo::exists(dest("b.txt")));

    // A refused job moves nothing, also not a folder that would have gone whole beside the file that does not fit.
    writeFile(src("G/g.txt"), "ggg");
    TransferWorker both;
    both.setFileOps(fake);
    EXPECT_EQ(
        runJob(both, {filePath(src("G")), filePath(root() + "/bound/b.txt")}, folderPath(dest()), DragOperation::move),
        TransferWorkerResult::NotEnoughDiskSpace);
    EXPECT_EQ(readFile(src("G/g.txt")), "ggg");
    EXPECT_FALSE(QFileInfo::exists(dest("G")));
}

// A moved folder whose name is free at the destination is renamed before it is read (it needs neither room nor
// sizes), so what cannot be read inside it goes along whole, as with mv, and its tree is read at its new place.
TEST_F(TransferRenameTest, AFolderRenamedWholeIsReadAtItsNewPlace)
{
    writeFile(src("F/a.txt"), "aaa");
    writeFile(src("F/Locked/inner.txt"), "inner");
    // Root reads any folder: the process gives up that right (every thread of it) while the run works.
    const bool asRoot = ::geteuid() == 0;
    ::chmod(QFile::encodeName(root()).constData(), 0755);
    for (const QString& path : {src(), dest(), src("F")})
        ::chmod(QFile::encodeName(path).constData(), 0777);
    ::chmod(QFile::encodeName(src("F/Locked")).constData(), 0);
    if (asRoot) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    auto report = std::make_shared<TransferReport>();
    TransferRun run(nullptr, nullptr, report, nullptr, false);
    const TransferWorkerResult result =
        run.run({filePath(src("F"))}, folderPath(dest()), DragOperation::move, TransferWorkerValidationType::Size);
    if (asRoot) {
        EXPECT_EQ(::seteuid(0), 0);
    }
    ::chmod(QFile::encodeName(dest("F/Locked")).constData(), 0755);
    EXPECT_EQ(result, TransferWorkerResult::Done);
    EXPECT_EQ(listing(src()), QStringList());
    EXPECT_EQ(listing(dest()), QStringList({"F/", "F/Locked/", "F/Locked/inner.txt", "F/a.txt"}));
    QStringList names;
    for (const TransferReportEntry& e : report->allEntries())
        names.append(e.name);
    names.sort();
    EXPECT_EQ(names.join(", ").toStdString(), "Locked, a.txt");
}

// Sources of one drop that go different ways (two folders renamed whole, one merged into a folder there, a file) number
// their items on from one another: every file shows under an index of its own, and the counters take them all.
TEST_F(TransferRenameTest, EveryMovedFileShowsUnderAnIndexOfItsOwn)
{
    writeFile(src("A/a1.txt"), "a");
    writeFile(src("A/a2.txt"), "aa");
    writeFile(src("B/b.txt"), "bbb");
    writeFile(src("C/c.txt"), "cccc");
    writeFile(src("d.txt"), "ddddd");
    QDir().mkpath(dest("B"));
    TransferWorker job;
    EXPECT_EQ(runJob(job, {filePath(src("A")), filePath(src("B")), filePath(src("C")), filePath(src("d.txt"))},
                     folderPath(dest()), DragOperation::move),
              TransferWorkerResult::Done);
    QStringList names = seenOf(job).names.values();
    names.sort();
    EXPECT_EQ(names.join(", ").toStdString(), "a1.txt, a2.txt, b.txt, c.txt, d.txt");
    EXPECT_EQ(seenOf(job).names.lastKey(), 4);
    EXPECT_EQ(job.totalNrOfFiles(), 5);
    EXPECT_EQ(job.totalProgressBytes(), 15);
    EXPECT_EQ(reportOf(job).allEntries().size(), 5);
}

// Into a folder of the same name, item by item: a file there is replaced in one step, other files stay, a folder in
// the way of a file is an error that keeps the source.
TEST_F(TransferRenameTest, AMoveIntoAnExistingFolderMergesItemByItem)
{
    writeFile(src("A/a.txt"), "new");
    writeFile(src("A/B/b.txt"), "bbbbb");
    writeFile(src("A/c.txt"), "ccc");
    writeFile(dest("A/a.txt"), "old content");
    writeFile(dest("A/keep.txt"), "keep");
    QDir().mkpath(dest("A/c.txt/inside"));
    const ino_t inode = statOf(src("A/a.txt")).st_ino;
    TransferWorker job;
    EXPECT_EQ(runJob(job, {filePath(src("A"))}, folderPath(dest()), DragOperation::move), TransferWorkerResult::Error);
    EXPECT_EQ(readFile(dest("A/a.txt")), "new");
    EXPECT_EQ(statOf(dest("A/a.txt")).st_ino, inode);
    EXPECT_EQ(readFile(dest("A/keep.txt")), "keep");
    EXPECT_EQ(readFile(dest("A/B/b.txt")), "bbbbb");
    EXPECT_EQ(listing(src()), QStringList({"A/", "A/B/", "A/c.txt"})); // a job in error removes no folder
    ASSERT_EQ(reportOf(job).allEntries().size(), 4);
    for (const TransferReportEntry& e : reportOf(job).allEntries())
        EXPECT_EQ(e.removed, e.name == "a.txt" || e.name == "b.txt") << e.name.toStdString();
}

} // namespace
