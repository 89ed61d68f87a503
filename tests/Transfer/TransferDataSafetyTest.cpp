// Copies and moves where something shares, changes or hides what the job works on: every byte of every source
// must still exist somewhere afterwards, and the job must say when it could not do all it was asked.
#include "TransferFixture.h"

#include "Model/Urls.h"
#include "Platform/Paths/LocalPath.h"
#include "Platform/Paths/UrlText.h"
#include "Transfer/DestinationFolders.h"
#include "Transfer/TemporaryFiles.h"
#include "Transfer/TransferPaths.h"
#include "Transfer/TransferRun.h"
#include "support/SmallTmpfs.h"
#include "support/VolumeImage.h"

#include <QCryptographicHash>
#include <QProcess>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class TransferDataSafetyTest : public TransferFixture {
protected:
    // The content of every file below `path`, by content: what must survive.
    static QSet<QByteArray> contents(const QString& path)
    {
        QSet<QByteArray> out;
        QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out.insert(readFile(it.next()));
        return out;
    }
    // Every content in `before` is still in some file below the temporary tree.
    void expectEveryByteKept(const QSet<QByteArray>& before) const
    {
        const QSet<QByteArray> after = contents(root());
        for (const QByteArray& content : before)
            EXPECT_TRUE(after.contains(content)) << "lost: " << content.left(40).toStdString();
    }
    // Times well before now, so that a change made now shows in them whatever the clock's granularity.
    static void setOldTimes(const QString& path)
    {
        const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    static ino_t inodeOf(const QString& path)
    {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
    }
    QStringList entryErrors(const TransferWorker& job) const
    {
        QStringList out;
        for (const TransferReportEntry& e : reportOf(job).allEntries()) {
            if (e.copyResult.isError())
                out.append(e.name + ": " + e.copyResult.message());
            else if (!e.error.isEmpty())
                out.append(e.name + ": " + e.error);
        }
        return out;
    }
    static void setImmutable(const QString& path, bool on)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    static bool isImmutable(const QString& path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        int flags = 0;
        const bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok && (flags & FS_IMMUTABLE_FL);
    }
};

// A folder the job merges into, or writes a file into, that is really a source folder (a link or a bind mount back
// into the source) is refused by identity before anything is written there.
TEST_F(TransferDataSafetyTest, ADestinationThatIsTheSourceBelowTheTopIsRefused)
{
    for (const auto operation : {DragOperation::move, DragOperation::copy}) {
        SCOPED_TRACE(int(operation));
        QDir(src()).removeRecursively();
        QDir(dest()).removeRecursively();
        writeFile(src("Projects/a.txt"), "project a");
        writeFile(src("Projects/sub/c.txt"), "project c");
        QDir().mkpath(dest());
        ASSERT_EQ(
            ::symlink(QFile::encodeName(src("Projects")).constData(), QFile::encodeName(dest("Projects")).constData()),
            0);
        const QSet<QByteArray> before = contents(src());
        const ino_t inode = inodeOf(src("Projects/a.txt"));
        TransferWorker job;
        EXPECT_EQ(runJob(job, {filePath(src("Projects"))}, folderPath(dest()), operation), TransferWorkerResult::Error);
        expectEveryByteKept(before);
        EXPECT_EQ(inodeOf(src("Projects/a.txt")), inode); // never rewritten
        EXPECT_EQ(listing(src("Projects")), QStringList({"a.txt", "sub/", "sub/c.txt"}));
        EXPECT_TRUE(entryErrors(job).contains("a.txt: Destination is the source"))
            << entryErrors(job).join(", ").toStdString();
    }
}

TEST_F(TransferDataSafetyTest, AFolderMovedIntoABindMountOfItsOwnSubfolderIsRefused)
{
    writeFile(src("A/x.txt"), "xx");
    writeFile(src("A/inner/y.txt"), "yy");
    const QString mountPoint = root() + "/bound";
    QDir().mkpath(mountPoint);
    if (::mount(QFile::encodeName(src("A/inner")).constData(), QFile::encodeName(mountPoint).constData(), nullptr,
                MS_BIND, nullptr)
        != 0)
        GTEST_SKIP() << "bind mount not possible here";
    const QSet<QByteArray> before = contents(src());
    TransferWorker job;
    const auto result = runJob(job, {filePath(src("A"))}, folderPath(mountPoint), DragOperation::move);
    const QStringList inside = listing(src("A"));
    ::umount(QFile::encodeName(mountPoint).constData());
    EXPECT_EQ(result, TransferWorkerResult::Empty);
    ASSERT_EQ(reportOf(job).sources.size(), 1);
    EXPECT_EQ(reportOf(job).sources[0].error, "Transfer to same dir");
    EXPECT_EQ(inside, QStringList({"inner/", "inner/y.txt", "x.txt"}));
    expectEveryByteKept(before);
}

// Something else changes the source or the destination at a controlled point of a move: the source stays whenever
// it is no longer exactly what was copied, or the destination no longer holds this job's copy.
TEST_F(TransferDataSafetyTest, AMoveKeepsASourceOrCopyThatChangedMeanwhile)
{
    struct Case {
        const char* what;
        // Called once, after the copy of f.txt took its name.
        std::function<void(const QString& srcDir, const QString& destDir)> change;
        QByteArray source;      // f.txt afterwards
        QByteArray destination; // dest f.txt afterwards
        QString error;
    };
    const QList<Case> cases = {
        {"saved by an editor (new file renamed over it)",
         [](const QString& s, const QString&) {
             writeFile(s + "/saved.tmp", "new version!");
             ::rename(QFile::encodeName(s + "/saved.tmp").constData(), QFile::encodeName(s + "/f.txt").constData());
         },
         "new version!", "old version", "The source changed after it was copied"},
        {"rewritten in place, same size",
         [](const QString& s, const QString&) {
             QFile f(s + "/f.txt");
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write("OLD VERSION");
         },
         "OLD VERSION", "old version", "The source changed after it was copied"},
        {"destination replaced by another job",
         [](const QString&, const QString& d) {
             writeFile(d + "/other.part", "the other job's file");
             ::rename(QFile::encodeName(d + "/other.part").constData(), QFile::encodeName(d + "/f.txt").constData());
         },
         "old version", "the other job's file", "The copy was replaced at the destination"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(src()).removeRecursively();
        QDir(dest()).removeRecursively();
        QDir().mkpath(dest());
        writeFile(src("f.txt"), "old version");
        setOldTimes(src("f.txt"));
        auto fake = std::make_shared<FakeFileDescriptorOps>();
        fake->afterRename = [&, done = false](const QByteArray& to) mutable {
            if (to.endsWith("/f.txt") && !std::exchange(done, true))
                c.change(src(), dest());
        };
        TransferWorker job;
        job.setFileOps(fake);
        EXPECT_EQ(runJob(job, {filePath(src("f.txt"))}, folderPath(dest()), DragOperation::move),
                  TransferWorkerResult::Error);
        EXPECT_EQ(readFile(src("f.txt")), c.source);
        EXPECT_EQ(readFile(dest("f.txt")), c.destination);
        ASSERT_EQ(reportOf(job).allEntries().size(), 1);
        EXPECT_FALSE(reportOf(job).allEntries()[0].removed);
        EXPECT_EQ(reportOf(job).allEntries()[0].error, c.error);
    }
}

// A source rewritten in place while it is read is copied again, so the copy never mixes old and new bytes.
TEST_F(TransferDataSafetyTest, ASourceRewrittenWhileReadIsCopiedAgain)
{
    const QByteArray old = pattern(3 * 4096);
    const QByteArray fresh = QByteArray(4096, 'N') + old.mid(4096);
    writeFile(src("f.bin"), old);
    setOldTimes(src("f.bin"));
    auto fake = std::make_shared<FakeFileDescriptorOps>();
    fake->kernelCopy = false;
    fake->afterRead = [&, done = false](qint64) mutable {
        if (std::exchange(done, true))
            return;
        QFile f(src("f.bin")); // the first bytes, already read, change
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(fresh.left(4096));
    };
    TransferWorker job;
    job.setFileOps(fake);
    EXPECT_EQ(runJob(job, {filePath(src("f.bin"))}, folderPath(dest()), DragOperation::move),
              TransferWorkerResult::Done);
    EXPECT_EQ(readFile(dest("f.bin")), fresh);
    EXPECT_FALSE(QFileInfo::exists(src("f.bin")));
    EXPECT_EQ(job.totalProgressBytes(), fresh.size()); // the abandoned attempt is not counted
}

// A copy takes its final name only once it is complete and checked: a failed check, a failed close or an
// interruption leaves the old target (or nothing) under the name, and no temporary file behind.
TEST_F(TransferDataSafetyTest, ACopyTakesItsNameOnlyOnceCompleteAndChecked)
{
    struct Case {
        const char* what;
        bool oldTarget;
        TransferWorkerValidationType validation;
        std::function<void(FakeFileDescriptorOps&)> inject;
    };
    const QList<Case> cases = {
        {"failed check over an old file", true, TransferWorkerValidationType::MD5, [](FakeFileDescriptorOps&) {}},
        {"failed check of a new file", false, TransferWorkerValidationType::MD5, [](FakeFileDescriptorOps&) {}},
        {"failed close", true, TransferWorkerValidationType::Size,
         [](FakeFileDescriptorOps& f) { f.closeWrittenErrno = EIO; }},
        {"failed close of a new file", false, TransferWorkerValidationType::Size,
         [](FakeFileDescriptorOps& f) { f.closeWrittenErrno = EDQUOT; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(src()).removeRecursively();
        QDir(dest()).removeRecursively();
        writeFile(src("D/f.txt"), "the new content");
        QDir().mkpath(dest("D"));
        if (c.oldTarget)
            writeFile(dest("D/f.txt"), "old");
        auto fake = std::make_shared<FakeFileDescriptorOps>();
        c.inject(*fake);
        TransferWorker job;
        job.setFileOps(fake);
        EXPECT_EQ(runJob(job, {filePath(src("D"))}, folderPath(dest()), DragOperation::move, c.validation),
                  TransferWorkerResult::Error);
        EXPECT_EQ(listing(dest()), c.oldTarget ? QStringList({"D/", "D/f.txt"}) : QStringList({"D/"}));
        if (c.oldTarget) {
            EXPECT_EQ(readFile(dest("D/f.txt")), "old");
        }
        EXPECT_EQ(readFile(src("D/f.txt")), "the new content");
    }

    // While a copy is written, its final name does not exist yet.
    QDir(dest()).removeRecursively();
    QDir().mkpath(dest());
    writeFile(src("big.bin"), pattern(9 * 1024 * 1024));
    auto fake = std::make_shared<FakeFileDescriptorOps>();
    bool seenUnderName = false;
    fake->afterRead = [&](qint64) { seenUnderName = seenUnderName || QFileInfo::exists(dest("big.bin")); };
    TransferWorker job;
    job.setFileOps(fake);
    EXPECT_EQ(runJob(job, {filePath(src("big.bin"))}, folderPath(dest())), TransferWorkerResult::Done);
    EXPECT_FALSE(seenUnderName);
    EXPECT_EQ(readFile(dest("big.bin")), pattern(9 * 1024 * 1024));
}

// Only the temporary files of this program's copies under way are left out: a file that merely has such a name is
// the user's, and is copied and moved as any other.
TEST_F(TransferDataSafetyTest, FilesNamedLikeTemporariesAreTransferred)
{
    const QStringList names = {".a.txt.quillmarsh-3f9a01.part", ".notes.quillmarsh-abc.part", ".quillmarsh-beef.part",
                               "a.txt"};
    for (const auto operation : {DragOperation::copy, DragOperation::move}) {
        SCOPED_TRACE(int(operation));
        QDir(dest()).removeRecursively();
        QDir().mkpath(dest());
        for (const QString& name : names)
            writeFile(src("D/" + name), name.toUtf8());
        TransferWorker job;
        auto fake = std::make_shared<FakeFileDescriptorOps>(); // a move across file systems
        job.setFileOps(fake);
        EXPECT_EQ(runJob(job, {filePath(src("D"))}, folderPath(dest()), operation), TransferWorkerResult::Done);
        EXPECT_EQ(listing(dest("D")), names);
        EXPECT_EQ(readFile(dest("D/.notes.quillmarsh-abc.part")), ".notes.quillmarsh-abc.part");
        EXPECT_EQ(listing(src()), operation == DragOperation::move ? QStringList() : listing(dest()));
    }
}

// A temporary's name says which process wrote it. What a copy that died left (its writer gone: a process since
// started anew under its pid, or one of another boot older than a day) is never carried as a user's file and goes when
// a run writes into its folder or moves its folder away; a live copy's file is left alone, and so is a user's file
// named alike.
TEST_F(TransferDataSafetyTest, LeftoversOfCopiesThatDiedAreRemovedAndNeverTransferred)
{
    const TemporaryFiles::Writer& self = TemporaryFiles::self();
    const TemporaryFiles::Writer restarted{self.pid, self.start + 1, self.boot, self.pidNamespace};
    const TemporaryFiles::Writer earlierBoot{self.pid, self.start, "0badb007", self.pidNamespace};
    const QString lookalike = ".a.txt.quillmarsh-1-2-3-4.part";
    for (const auto operation : {DragOperation::copy, DragOperation::move}) {
        SCOPED_TRACE(int(operation));
        QDir(src()).removeRecursively();
        QDir(dest()).removeRecursively();
        writeFile(src("D/a.txt"), "a");
        const QString leftAtSource =
            pathFromBytes(TemporaryFiles::pathFor(QFile::encodeName(src("D")), "a.txt", restarted));
        writeFile(leftAtSource, "left");
        QDir().mkpath(dest("D"));
        const QByteArray there = QFile::encodeName(dest("D"));
        writeFile(pathFromBytes(TemporaryFiles::pathFor(there, "b.txt", restarted)), "left");
        const QString ofEarlierBoot = pathFromBytes(TemporaryFiles::pathFor(there, "c.txt", earlierBoot));
        writeFile(ofEarlierBoot, "left");
        setOldTimes(ofEarlierBoot);
        const QString live = pathFromBytes(TemporaryFiles::pathFor(there, "d.txt"));
        writeFile(live, "a copy under way");
        writeFile(dest("D/" + lookalike), "the user's");
        auto fake = std::make_shared<FakeFileDescriptorOps>(); // across file systems
        TransferWorker job;
        job.setFileOps(fake);
        EXPECT_EQ(runJob(job, {filePath(src("D"))}, folderPath(dest()), operation), TransferWorkerResult::Done);
        EXPECT_EQ(listing(dest("D")), QStringList({lookalike, QFileInfo(live).fileName(), "a.txt"}));
        // A copy leaves the source folder as it was; a move takes it away, leftovers and all.
        EXPECT_EQ(listing(src()), operation == DragOperation::move
                                      ? QStringList()
                                      : QStringList({"D/", "D/" + QFileInfo(leftAtSource).fileName(), "D/a.txt"}));
        EXPECT_EQ(job.totalNrOfFiles(), 1);
    }
}

// A temporary whose writer cannot be proven gone is left alone: one written in another pid namespace (a copy under
// `unshare -p` is pid 1 there), one whose name does not say its namespace (an earlier version's), and one of another
// boot (a machine that went down, or another machine writing into the same shared folder). Such a file goes only once
// it is older than a day.
TEST_F(TransferDataSafetyTest, TemporariesOfWritersThatMayRunElsewhereAreLeftUnlessLongStale)
{
    TemporaryFiles::Writer elsewhere = TemporaryFiles::self();
    elsewhere.pid = 1;
    elsewhere.start = 987654321;
    elsewhere.pidNamespace += 1;
    TemporaryFiles::Writer otherBoot = TemporaryFiles::self();
    otherBoot.boot = "0badb007";
    const QByteArray there = QFile::encodeName(dest("D"));
    QDir().mkpath(dest("D"));
    const auto make = [](const QString& path, qint64 age) {
        writeFile(path, "under way");
        const timespec times[2] = {{::time(nullptr) - age, 0}, {::time(nullptr) - age, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    };
    // An earlier version's name: ".<name>.quillmarsh-<pid>-<start>-<boot>-<random>-<check>.part".
    const auto earlierName = [&](const char* name, const QByteArray& boot) {
        const QByteArray leaf = "." + QByteArray(name) + ".quillmarsh-1-987654321-" + boot + "-5eed";
        const QByteArray check =
            QCryptographicHash::hash("quillmarsh temporary\n" + leaf, QCryptographicHash::Sha256).toHex().left(8);
        return dest("D/") + QString::fromUtf8(leaf + "-" + check + ".part");
    };
    constexpr qint64 kHour = 3600;
    struct Kept {
        QString path;
        bool stays;
    };
    const QList<Kept> temporaries = {
        {pathFromBytes(TemporaryFiles::pathFor(there, "a.txt", elsewhere)), true},
        {pathFromBytes(TemporaryFiles::pathFor(there, "b.txt", elsewhere)), false},
        {earlierName("c.txt", TemporaryFiles::self().boot), true},
        {earlierName("d.txt", TemporaryFiles::self().boot), false},
        {earlierName("e.txt", "0badb007"), true},
        {earlierName("f.txt", "0badb007"), false},
        {pathFromBytes(TemporaryFiles::pathFor(there, "g.txt", otherBoot)), true},
        {pathFromBytes(TemporaryFiles::pathFor(there, "h.txt", otherBoot)), false},
    };
    QStringList staying = {"f.txt"};
    for (const Kept& t : temporaries) {
        make(t.path, t.stays ? kHour : 25 * kHour);
        if (t.stays)
            staying.append(QFileInfo(t.path).fileName());
    }
    staying.sort();
    writeFile(src("D/f.txt"), "f");
    TransferWorker job;
    EXPECT_EQ(runJob(job, {filePath(src("D"))}, folderPath(dest())), TransferWorkerResult::Done);
    EXPECT_EQ(listing(dest("D")), staying);
}

// Files of one folder that are hard links of each other, moved across file systems: the files of a batch are copied
// before their sources go, and removing the first link changes the second's change time, which says nothing about
// its content. Both arrive and both sources go.
TEST_F(TransferDataSafetyTest, AMovedFolderOfHardLinksArrivesWhole)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/quillmarsh-test-XXXXXX"));
    if (!other.isValid() || identityOf(other.path(), true)->device == identityOf(root(), true)->device)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const QString h = other.path() + "/H";
    writeFile(h + "/a.txt", "shared");
    ASSERT_EQ(::link(QFile::encodeName(h + "/a.txt").constData(), QFile::encodeName(h + "/b.txt").constData()), 0);
    writeFile(h + "/c.txt", "own");
    TransferWorker job;
    EXPECT_EQ(runJob(job, {filePath(h)}, folderPath(dest()), DragOperation::move), TransferWorkerResult::Done)
        << entryErrors(job).join(", ").toStdString();
    EXPECT_EQ(readFile(dest("H/a.txt")), "shared");
    EXPECT_EQ(readFile(dest("H/b.txt")), "shared");
    EXPECT_EQ(readFile(dest("H/c.txt")), "own");
    EXPECT_EQ(listing(other.path()), QStringList());
}

// A dropped link to a folder moves as a link (renamed, or made anew across file systems): the folder it points at
// keeps its files. A copy still copies what the link leads to.
TEST_F(TransferDataSafetyTest, ADroppedLinkToAFolderMovesAsALink)
{
    struct Case {
        DragOperation operation;
        int moveErrno;
    };
    for (const Case& c :
         {Case{DragOperation::move, 0}, Case{DragOperation::move, EXDEV}, Case{DragOperation::copy, EXDEV}}) {
        SCOPED_TRACE(c.moveErrno);
        QDir(src()).removeRecursively();
        QDir(dest()).removeRecursively();
        QDir().mkpath(dest());
        writeFile(src("Real/x.txt"), "x");
        const QByteArray target = QFile::encodeName(src("Real"));
        ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(src("Link")).constData()), 0);
        auto fake = std::make_shared<FakeFileDescriptorOps>();
        fake->moveErrno = c.moveErrno;
        TransferWorker job;
        job.setFileOps(fake);
        EXPECT_EQ(runJob(job, {filePath(src("Link"))}, folderPath(dest()), c.operation), TransferWorkerResult::Done)
            << entryErrors(job).join(", ").toStdString();
        EXPECT_EQ(readFile(src("Real/x.txt")), "x");
        if (c.operation == DragOperation::move) {
            EXPECT_FALSE(QFileInfo::exists(src("Link")));
            EXPECT_EQ(QFileInfo(dest("Link")).symLinkTarget(), src("Real"));
            ASSERT_EQ(reportOf(job).allEntries().size(), 1);
            EXPECT_TRUE(reportOf(job).allEntries()[0].removed);
        } else {
            EXPECT_TRUE(QFileInfo(src("Link")).isSymLink());
            EXPECT_FALSE(QFileInfo(dest("Link")).isSymLink());
            EXPECT_EQ(readFile(dest("Link/x.txt")), "x");
        }
    }
}

// A file at the destination that the user may not write (their own read-only file, another user's file in their
// folder) is kept, as cp keeps it: that item fails with "Permission denied", and a move keeps its source. As root,
// who may write anything, the refusal is injected.
TEST_F(TransferDataSafetyTest, ADestinationFileTheUserMayNotWriteIsKept)
{
    struct Case {
        DragOperation operation;
        int moveErrno;
    };
    for (const Case& c :
         {Case{DragOperation::copy, EXDEV}, Case{DragOperation::move, EXDEV}, Case{DragOperation::move, 0}}) {
        SCOPED_TRACE(int(c.operation) * 100 + c.moveErrno);
        writeFile(src("f.txt"), "new");
        writeFile(src("g.txt"), "free");
        QFile::remove(dest("f.txt"));
        QFile::remove(dest("g.txt"));
        writeFile(dest("f.txt"), "old");
        ASSERT_EQ(::chmod(QFile::encodeName(dest("f.txt")).constData(), 0444), 0);
        auto fake = std::make_shared<FakeFileDescriptorOps>();
        fake->moveErrno = c.moveErrno;
        if (::geteuid() == 0)
            fake->notWritable.insert(QFile::encodeName(dest("f.txt")));
        TransferWorker job;
        job.setFileOps(fake);
        EXPECT_EQ(runJob(job, {filePath(src("f.txt")), filePath(src("g.txt"))}, folderPath(dest()), c.operation),
                  TransferWorkerResult::Error);
        EXPECT_EQ(readFile(dest("f.txt")), "old");
        EXPECT_EQ(readFile(src("f.txt")), "new");
        EXPECT_EQ(readFile(dest("g.txt")), "free");
        EXPECT_EQ(entryErrors(job), QStringList({"f.txt: " + errnoText(EACCES)}));
        // Refused, it was never checked: the old file of the same size there says nothing of it.
        for (const TransferReportEntry& e : reportOf(job).allEntries()) {
            if (e.name == "f.txt") {
                EXPECT_EQ(e.validationType, TransferWorkerValidationType::Off);
                EXPECT_FALSE(e.validationResult);
            }
        }
        ::chmod(QFile::encodeName(dest("f.txt")).constData(), 0644);
    }
}

// A folder that cannot be listed is one item of the job, and one entry of its report, which says why.
TEST_F(TransferDataSafetyTest, AFolderThatCannotBeListedIsOneEntry)
{
    writeFile(src("D/a.txt"), "a");
    writeFile(src("D/Locked/inner.txt"), "inner");
    ASSERT_EQ(::chmod(QFile::encodeName(src("D/Locked")).constData(), 0), 0);
    // Root reads any folder: the process gives up that right while it gathers (every thread of it, the pool too).
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        for (const QString& path : {root(), src(), src("D")})
            ::chmod(QFile::encodeName(path).constData(), 0755);
        ::chmod(QFile::encodeName(dest()).constData(), 0777);
        ASSERT_EQ(::seteuid(65534), 0);
    }
    auto report = std::make_shared<TransferReport>();
    TransferRun run(nullptr, nullptr, report, nullptr, false);
    const TransferWorkerResult result =
        run.run({filePath(src("D"))}, folderPath(dest()), DragOperation::copy, TransferWorkerValidationType::Size);
    if (asRoot) {
        EXPECT_EQ(::seteuid(0), 0);
    }
    ::chmod(QFile::encodeName(src("D/Locked")).constData(), 0755);
    EXPECT_EQ(result, TransferWorkerResult::Error);
    QStringList names;
    for (const TransferReportEntry& e : report->allEntries())
        names.append(e.name + (e.copyResult.isError() ? ": " + e.copyResult.message() : QString()));
    names.sort();
    EXPECT_EQ(names, QStringList({"Locked: " + errnoText(EACCES), "a.txt"}));
}

// Two names that reach one file on a case-insensitive volume: the second is refused, nothing is lost.
TEST_F(TransferDataSafetyTest, NamesThatMeetOnACaseInsensitiveVolumeAreRefused)
{
    writeFile(src("D/README.txt"), "upper");
    writeFile(src("D/readme.txt"), "lower");
    const QSet<QByteArray> before = contents(src());
    auto fake = std::make_shared<FakeFileDescriptorOps>();
    fake->foldCase = true;
    TransferWorker job;
    job.setFileOps(fake);
    EXPECT_EQ(runJob(job, {filePath(src("D"))}, folderPath(dest()), DragOperation::move), TransferWorkerResult::Error);
    expectEveryByteKept(before);
    EXPECT_EQ(listing(dest("D")).size(), 1);
    EXPECT_EQ(entryErrors(job).size(), 1);
    EXPECT_TRUE(entryErrors(job).value(0).endsWith(": Same destination as an earlier item"));
    EXPECT_EQ(listing(src("D")).size(), 1); // the refused one stays
}

// On a real exFAT volume through FUSE (it folds case, and gives one file a new inode number for each name): a file or
// folder whose name meets one the job put there, spelled otherwise, is refused, and its source kept; a copy and a
// move lose nothing. Which of two such names comes first is the order in which the source lists them.
TEST_F(TransferDataSafetyTest, NamesThatMeetOnARealExfatVolumeAreRefused)
{
    VolumeImage volume;
    if (!volume.mounted())
        GTEST_SKIP() << "no exFAT volume: " << volume.problem().toStdString();
    for (const auto operation : {DragOperation::copy, DragOperation::move}) {
        SCOPED_TRACE(int(operation));
        QDir(src()).removeRecursively();
        QDir(volume.path() + "/G").removeRecursively();
        writeFile(src("G/a.txt"), "lower");
        writeFile(src("G/A.txt"), "UPPER");
        writeFile(src("G/sub/x.txt"), "x");
        writeFile(src("G/SUB/y.txt"), "y");
        const QSet<QByteArray> before = contents(src());
        TransferWorker job;
        EXPECT_EQ(runJob(job, {filePath(src("G"))}, folderPath(volume.path()), operation), TransferWorkerResult::Error);
        const QSet<QByteArray> after = contents(src()) + contents(volume.path());
        for (const QByteArray& content : before)
            EXPECT_TRUE(after.contains(content)) << "lost: " << content.toStdString();
        const QStringList errors = entryErrors(job);
        EXPECT_EQ(errors.size(), 3) << errors.join(", ").toStdString(); // one of the two files, one folder and its file
        for (const QString& error : errors)
            EXPECT_TRUE(error.endsWith(": Same destination as an earlier item")) << error.toStdString();
        // One of a.txt and A.txt, and one of the two folders with its own file.
        const QStringList arrived = listing(volume.path() + "/G");
        EXPECT_EQ(arrived.size(), 3) << arrived.join(", ").toStdString();
        EXPECT_TRUE(arrived.contains("sub/x.txt") != arrived.contains("SUB/y.txt")) << arrived.join(", ").toStdString();
        if (operation == DragOperation::move) {
            // The refused file, folder and its file stay (and the emptied folder of a move that failed).
            const QStringList kept = listing(src("G"));
            EXPECT_EQ(kept.size(), 4) << kept.join(", ").toStdString();
            EXPECT_TRUE(kept.contains("SUB/y.txt") != kept.contains("sub/x.txt")) << kept.join(", ").toStdString();
            EXPECT_TRUE(kept.contains("a.txt") != kept.contains("A.txt"));
        }
    }
}

// On a real exFAT volume, every item below a destination folder that an earlier item of the job reached under another
// spelling is refused and kept at its source: the folder's name is taken once, whichever source and level it comes
// from, whichever spelling it already stands under at the destination, and a folder moved whole by renaming takes its
// name too. Nothing is lost, whatever order the sources list in.
TEST_F(TransferDataSafetyTest, ItemsBelowAFolderThatMetAnEarlierOneByCaseAreRefused)
{
    VolumeImage volume;
    if (!volume.mounted())
        GTEST_SKIP() << "no exFAT volume: " << volume.problem().toStdString();
    struct Case {
        const char* what;
        DragOperation operation;
        bool onTheVolume; // the sources lie on the volume too: a move renames
        QStringList sources;
        QStringList files;      // each holds its own path
        int refused;            // the items refused: the folder spelled otherwise (unless dropped), what it holds
        QStringList there = {}; // folders at the destination before the job
    };
    const QStringList twoSources = {"P1/G/x/f.txt", "P2/g/x/f.txt"};
    const QStringList oneSource = {"G/sub/deep/f.txt", "G/SUB/deep/f.txt"};
    const QList<Case> cases = {
        {"two sources, copied", DragOperation::copy, false, {"P1/G", "P2/g"}, twoSources, 2},
        {"two sources, moved", DragOperation::move, false, {"P1/G", "P2/g"}, twoSources, 2},
        {"two sources, moved within the volume", DragOperation::move, true, {"P1/G", "P2/g"}, twoSources, 2},
        {"one source, copied", DragOperation::copy, false, {"G"}, oneSource, 3},
        {"one source, moved", DragOperation::move, false, {"G"}, oneSource, 3},
        {"onto g, copied", DragOperation::copy, false, {"P1/G", "P2/g"}, twoSources, 2, {"g"}},
        {"onto g/x, moved", DragOperation::move, false, {"P1/G", "P2/g"}, twoSources, 2, {"g/x"}},
        {"onto g, moved within the volume", DragOperation::move, true, {"P1/G", "P2/g"}, twoSources, 2, {"g"}},
        {"onto G/SUB, copied", DragOperation::copy, false, {"G"}, oneSource, 3, {"G/SUB"}},
        {"onto G/SUB, moved", DragOperation::move, false, {"G"}, oneSource, 3, {"G/SUB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString base = c.onTheVolume ? volume.path() + "/from" : src();
        const QString destination = volume.path() + "/to";
        for (const QString& path : {src(), volume.path() + "/from", destination})
            QDir(path).removeRecursively();
        QDir().mkpath(destination);
        for (const QString& folder : c.there)
            QDir().mkpath(destination + "/" + folder);
        for (const QString& file : c.files)
            writeFile(base + "/" + file, file.toUtf8());
        QStringList sources;
        for (const QString& source : c.sources)
            sources.append(filePath(base + "/" + source));
        TransferWorker job;
        EXPECT_EQ(runJob(job, sources, folderPath(destination), c.operation), TransferWorkerResult::Error);
        const QSet<QByteArray> after = contents(base) + contents(destination);
        for (const QString& file : c.files)
            EXPECT_TRUE(after.contains(file.toUtf8())) << "lost: " << file.toStdString();
        const QStringList errors = entryErrors(job);
        EXPECT_EQ(errors.size(), c.refused) << errors.join(", ").toStdString();
        for (const QString& error : errors)
            EXPECT_TRUE(error.endsWith(": Same destination as an earlier item")) << error.toStdString();
        QStringList arrived = listing(destination);
        arrived = arrived.filter("f.txt");
        ASSERT_EQ(arrived.size(), 1) << arrived.join(", ").toStdString();
        const QString kept = readFile(destination + "/" + arrived[0]) == c.files[0].toUtf8() ? c.files[1] : c.files[0];
        if (c.operation == DragOperation::move) {
            EXPECT_EQ(readFile(base + "/" + kept), kept.toUtf8());
        }
    }
}

// Names that meet by case in one folder, copied side by side onto a real exFAT volume: of each pair one takes its name
// and the other is refused; never do both.
TEST_F(TransferDataSafetyTest, NamesThatMeetAreTakenOneAtATimeBySideBySideCopies)
{
    VolumeImage volume;
    if (!volume.mounted())
        GTEST_SKIP() << "no exFAT volume: " << volume.problem().toStdString();
    constexpr int kPairs = 400;
    for (int i = 0; i < kPairs; ++i) {
        writeFile(src(QString("D/x%1.txt").arg(i, 3, 10, QChar('0'))), "lower " + QByteArray::number(i));
        writeFile(src(QString("D/X%1.txt").arg(i, 3, 10, QChar('0'))), "UPPER " + QByteArray::number(i));
    }
    TransferWorker job;
    EXPECT_EQ(runJob(job, {filePath(src("D"))}, folderPath(volume.path())), TransferWorkerResult::Error);
    int done = 0;
    int refused = 0;
    for (const TransferReportEntry& e : reportOf(job).allEntries()) {
        done += e.copyResult.isDone() && e.name.endsWith(".txt") ? 1 : 0;
        refused += e.copyResult == CopyResult::error("Same destination as an earlier item") ? 1 : 0;
    }
    EXPECT_EQ(done, kPairs);
    EXPECT_EQ(refused, kPairs);
    EXPECT_EQ(listing(volume.path() + "/D").size(), kPairs);
}

// What another program put at a name meanwhile (here a file that has the inode number of one this job wrote, as a
// number freed and given out again has) is replaced as any file there is: only names the job used are refused.
TEST_F(TransferDataSafetyTest, AFileAnotherProgramPutThereIsReplacedWhateverItsInodeNumber)
{
    writeFile(src("D/f1"), "one");
    writeFile(src("D/f2"), "two");
    auto fake = std::make_shared<FakeFileDescriptorOps>();
    fake->afterRename = [&, done = false](const QByteArray& to) mutable {
        if (std::exchange(done, true))
            return;
        const QString other = dest(to.endsWith("f1") ? "D/f2" : "D/f1");
        EXPECT_EQ(::link(to.constData(), QFile::encodeName(other).constData()), 0);
    };
    TransferWorker job;
    job.setFileOps(fake);
    EXPECT_EQ(runJob(job, {filePath(src("D"))}, folderPath(dest())), TransferWorkerResult::Done);
    EXPECT_EQ(entryErrors(job), QStringList());
    EXPECT_EQ(readFile(dest("D/f1")), "one");
    EXPECT_EQ(readFile(dest("D/f2")), "two");
}

TEST_F(TransferDataSafetyTest, AnEmptyFolderMovedWithOtherSourcesArrives)
{
    QDir().mkpath(src("Empty"));
    writeFile(src("f.txt"), "f");
    TransferWorker job;
    EXPECT_EQ(runJob(job, {filePath(src("Empty")), filePath(src("f.txt"))}, folderPath(dest()), DragOperation::move),
              TransferWorkerResult::Done);
    EXPECT_EQ(listing(dest()), QStringList({"Empty/", "f.txt"}));
    EXPECT_EQ(listing(src()), QStringList());
}

// What cannot be gathered is an error of the job, never silently skipped; the rest is transferred.
TEST_F(TransferDataSafetyTest, WhatCannotBeGatheredEndsTheJobInError)
{
    writeFile(src("good.txt"), "good");
    ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(src("dangling")).constData()), 0);
    // A tree deeper than a path may be long.
    QDir().mkpath(src("Deep"));
    int fd = ::open(QFile::encodeName(src("Deep")).constData(), O_RDONLY | O_DIRECTORY);
    const QByteArray level(200, 'd');
    for (int i = 0; i < 24; ++i) {
        ASSERT_EQ(::mkdirat(fd, level.constData(), 0755), 0);
        const int next = ::openat(fd, level.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    const int file = ::openat(fd, "deep.txt", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(file, "deep", 4), 4);
    ::close(file);
    ::close(fd);
    QDir().mkpath(dest("Deep")); // merged item by item, so read before anything of it moves

    TransferWorker job;
    bool errorRaised = false;
    QObject::connect(&job, &TransferWorker::transferWorkerErrorRaised, [&] { errorRaised = true; });
    const auto result = runJob(
        job,
        {filePath(src("good.txt")), filePath(src("missing.txt")), filePath(src("dangling")), filePath(src("Deep"))},
        folderPath(dest()), DragOperation::move);
    QProcess::execute("rm", {"-rf", src("Deep"), dest("Deep")});
    EXPECT_EQ(result, TransferWorkerResult::Error);
    EXPECT_TRUE(errorRaised);
    EXPECT_EQ(readFile(dest("good.txt")), "good");
    const QStringList errors = entryErrors(job);
    EXPECT_TRUE(errors.contains("missing.txt: " + errnoText(ENOENT))) << errors.join(", ").toStdString();
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const QString& e) { return e.contains("too long"); }))
        << errors.join(", ").toStdString();
    EXPECT_FALSE(errors.join(", ").contains("dangling")) << errors.join(", ").toStdString();
    EXPECT_TRUE(QFileInfo(dest("dangling")).isSymLink()); // a dropped link moves as a link, whatever it points to
}

// Every entry below `dir` by the bytes of its relative path ("a/" for a folder), with a file's content.
QMap<QByteArray, QByteArray> treeBytes(const QByteArray& dir, const QByteArray& prefix = {})
{
    QMap<QByteArray, QByteArray> out;
    DIR* handle = ::opendir(dir.constData());
    if (!handle)
        return out;
    while (const dirent* entry = ::readdir(handle)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = dir + '/' + name;
        struct stat info {};
        ::lstat(path.constData(), &info);
        if (S_ISDIR(info.st_mode)) {
            out.insert(prefix + name + '/', {});
            out.insert(treeBytes(path, prefix + name + '/'));
        } else {
            QFile file;
            const int fd = ::open(path.constData(), O_RDONLY);
            out.insert(prefix + name, fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)
                                          ? file.readAll()
                                          : QByteArray("<unreadable>"));
        }
    }
    ::closedir(handle);
    return out;
}

// Names that are not UTF-8 (Latin-1 and stray bytes), on the dropped folder itself and below it, are copied and moved
// byte for byte, under either check.
TEST_F(TransferDataSafetyTest, NamesThatAreNotUtf8AreCopiedByteExact)
{
    const QByteArray root = QFile::encodeName(src()) + "/caf\xe9";
    const QMap<QByteArray, QByteArray> tree = {
        {"caf\xe9/", {}},
        {"caf\xe9/ok.txt", "ok"},
        {"caf\xe9/\xfe.txt", "fe"},
        {"caf\xe9/bad\xff/", {}},
        {"caf\xe9/bad\xff/inn\xe9r.txt", "inner"},
        {"caf\xe9/bad\xff/empty\xe9/", {}},
    };
    const QString source = pathFromBytes(root);
    for (const auto validation : {TransferWorkerValidationType::Size, TransferWorkerValidationType::Sha256}) {
        for (const DragOperation operation : {DragOperation::copy, DragOperation::move}) {
            SCOPED_TRACE(testing::Message() << rawValue(validation).toStdString() << " "
                                            << (operation == DragOperation::move ? "move" : "copy"));
            for (auto it = tree.begin(); it != tree.end(); ++it) {
                const QByteArray path = QFile::encodeName(src()) + '/' + it.key();
                if (it.key().endsWith('/')) {
                    ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
                } else {
                    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                    ASSERT_EQ(::write(fd, it.value().constData(), it.value().size()), it.value().size());
                    ::close(fd);
                }
            }
            TransferWorker job;
            EXPECT_EQ(runJob(job, {source}, folderPath(dest()), operation, validation), TransferWorkerResult::Done);
            EXPECT_EQ(treeBytes(QFile::encodeName(dest())), tree);
            const QMap<QByteArray, QByteArray> left = operation == DragOperation::move ? decltype(tree){} : tree;
            EXPECT_EQ(treeBytes(QFile::encodeName(src())), left);
            for (const TransferReportEntry& e : reportOf(job).allEntries())
                EXPECT_TRUE(e.sourcePath.contains("caf%E9/")) << e.sourcePath.toStdString();
            for (const QByteArray& made : {root, QFile::encodeName(dest()) + "/caf\xe9"})
                ASSERT_EQ(std::system(("rm -rf '" + made + "'").constData()), 0);
        }
    }
}

// A moved source that cannot be removed is an error of the job; its copy stays.
TEST_F(TransferDataSafetyTest, ASourceThatCannotBeRemovedEndsTheMoveInError)
{
    writeFile(src("D/stuck.txt"), "stuck");
    writeFile(src("D/free.txt"), "free");
    setImmutable(src("D/stuck.txt"), true);
    if (!isImmutable(src("D/stuck.txt")))
        GTEST_SKIP() << "no immutable files on this volume";
    TransferWorker job;
    job.setFileOps(std::make_shared<FakeFileDescriptorOps>()); // across file systems: copied, then removed
    const auto result = runJob(job, {filePath(src("D"))}, folderPath(dest()), DragOperation::move);
    setImmutable(src("D/stuck.txt"), false);
    EXPECT_EQ(result, TransferWorkerResult::Error);
    EXPECT_EQ(readFile(src("D/stuck.txt")), "stuck");
    EXPECT_EQ(readFile(dest("D/stuck.txt")), "stuck");
    EXPECT_EQ(readFile(dest("D/free.txt")), "free");
    EXPECT_FALSE(QFileInfo::exists(src("D/free.txt")));
    for (const TransferReportEntry& e : reportOf(job).allEntries()) {
        if (e.name == "stuck.txt") {
            EXPECT_FALSE(e.removed);
            EXPECT_EQ(e.error, "Could not remove the source: " + errnoText(EPERM));
        }
    }
}

// A link to a file is checked, counted and moved as the file it leads to; the link itself is what a move removes.
TEST_F(TransferDataSafetyTest, ALinkToAFileIsCheckedAndCountedByItsTarget)
{
    const QByteArray content = pattern(100000);
    writeFile(root() + "/target.bin", content);
    ASSERT_EQ(
        ::symlink(QFile::encodeName(root() + "/target.bin").constData(), QFile::encodeName(src("link")).constData()),
        0);
    struct Case {
        DragOperation operation;
        qint64 available; // 0: the real volume
        TransferWorkerResult result;
    };
    const QList<Case> cases = {
        {DragOperation::copy, content.size() - 1, TransferWorkerResult::NotEnoughDiskSpace},
        {DragOperation::move, 0, TransferWorkerResult::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.operation));
        auto fake = std::make_shared<FakeFileDescriptorOps>();
        if (c.available)
            fake->available = c.available;
        TransferWorker job;
        job.setFileOps(fake);
        EXPECT_EQ(runJob(job, {filePath(src("link"))}, folderPath(dest()), c.operation), c.result);
        EXPECT_EQ(job.totalSize(), content.size());
    }
    EXPECT_EQ(readFile(dest("link")), content);
    EXPECT_FALSE(QFileInfo(src("link")).isSymLink() || QFileInfo::exists(src("link")));
    EXPECT_EQ(readFile(root() + "/target.bin"), content);
}

// A destination folder removed during a job is made again for the files that follow, on every file system (on a tmpfs
// a new file can still be made in a removed folder, and only its name cannot); one replaced by another folder takes
// nothing more.
TEST_F(TransferDataSafetyTest, ADestinationFolderRemovedDuringTheJobIsMadeAgain)
{
    SmallTmpfs tmpfs(4 * 1024 * 1024);
    if (!tmpfs.mounted())
        GTEST_SKIP() << tmpfs.problem().toStdString();
    constexpr int kFiles = 20;
    constexpr int kBefore = 5; // files put in place before the folder goes
    struct Case {
        const char* what;
        QString destination;
        bool replaced; // another folder takes its place
    };
    const QList<Case> cases = {{"removed, on the file system of the test's folder", dest(), false},
                               {"removed, on a tmpfs", tmpfs.path(), false},
                               {"replaced by another folder", dest(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(src()).removeRecursively();
        QDir(c.destination + "/D").removeRecursively();
        for (int i = 0; i < kFiles; ++i)
            writeFile(src(QString("D/sub/f%1.txt").arg(i, 2, 10, QChar('0'))), QByteArray::number(i));
        const QString sub = c.destination + "/D/sub";
        auto fake = std::make_shared<FakeFileDescriptorOps>();
        fake->afterRename = [&, placed = 0](const QByteArray&) mutable {
            if (++placed != kBefore)
                return;
            QDir(sub).removeRecursively(); // the files put there so far go with it
            if (c.replaced)
                QDir().mkpath(sub);
        };
        TransferWorker job;
        job.setFileOps(fake);
        const auto result = runJob(job, {filePath(src("D"))}, folderPath(c.destination));
        const int there = static_cast<int>(listing(sub).size());
        int done = 0;
        for (const TransferReportEntry& e : reportOf(job).allEntries()) {
            done += e.copyResult.isDone() ? 1 : 0;
            if (e.copyResult.isError()) {
                EXPECT_EQ(e.copyResult.message(), "The destination folder was replaced meanwhile");
            }
        }
        if (c.replaced) {
            EXPECT_EQ(result, TransferWorkerResult::Error);
            EXPECT_EQ(there, 0);
            EXPECT_EQ(done, 1 + kBefore); // the folder, and the files put in place before it went
        } else {
            EXPECT_EQ(result, TransferWorkerResult::Done) << entryErrors(job).join(", ").toStdString();
            EXPECT_EQ(there, kFiles - kBefore);
            EXPECT_EQ(done, 1 + kFiles);
        }
    }
}

// A folder of the job removed while the copies side by side fill it: it is made again, and every file not in place yet,
// those whose copies were under way included, goes into it; a move keeps only the sources whose copies went with the
// folder, and says so. The destination folder itself removed takes nothing more, and says so too.
TEST_F(TransferDataSafetyTest, AFolderRemovedWhileCopiesGoIntoItIsMadeAgainForThemAll)
{
    SmallTmpfs tmpfs(64 * 1024 * 1024);
    if (!tmpfs.mounted())
        GTEST_SKIP() << tmpfs.problem().toStdString();
    constexpr int kFiles = 2000;
    for (const auto operation : {DragOperation::copy, DragOperation::move}) {
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(testing::Message()
                         << (operation == DragOperation::move ? "move" : "copy") << ", round " << round);
            QDir(src()).removeRecursively();
            QDir(tmpfs.filePath("D")).removeRecursively();
            for (int i = 0; i < kFiles; ++i)
                writeFile(src(QString("D/sub/f%1").arg(i, 4, 10, QChar('0'))), QByteArray::number(i));
            // The user: once the folder holds a tenth of the files, empties and removes it (as rm -r does).
            std::atomic<bool> over = false;
            std::atomic<bool> gone = false;
            std::thread user([&] {
                const QString sub = tmpfs.filePath("D/sub");
                while (!over && QDir(sub).entryList(QDir::Files | QDir::Hidden).size() < kFiles / 10) {}
                while (!over && !gone)
                    gone = QDir(sub).removeRecursively();
            });
            TransferWorker job;
            const auto result = runJob(job, {filePath(src("D"))}, folderPath(tmpfs.path()), operation);
            over = true;
            user.join();
            ASSERT_TRUE(gone);
            QStringList errors = entryErrors(job);
            if (operation == DragOperation::copy) {
                EXPECT_EQ(result, TransferWorkerResult::Done) << errors.join(", ").toStdString();
                EXPECT_EQ(errors, QStringList());
            }
            // Every file either in the folder made again or, moved before it went, gone with it; a source kept only
            // for a copy that went with it.
            for (const QString& error : errors) {
                EXPECT_TRUE(error.endsWith(": The destination folder was removed meanwhile")
                            || error.endsWith(": The copy was removed from the destination"))
                    << error.toStdString();
            }
            if (operation == DragOperation::move) {
                EXPECT_EQ(listing(src("D/sub")).size(), errors.size());
            }
            for (const QString& name : listing(tmpfs.filePath("D/sub")))
                EXPECT_EQ(readFile(tmpfs.filePath("D/sub/") + name), QByteArray::number(name.mid(1).toInt()));
        }
    }
}

// The destination folder itself renamed away (a new one made at its path), exchanged for another folder, covered by a
// mount or removed during a job: the files that follow go neither into the folder the job opened, at its new place,
// nor into what now stands at the path; they end in error saying which, and a move keeps their sources.
TEST_F(TransferDataSafetyTest, ADestinationFolderReplacedOrRemovedDuringTheJobTakesNothingMore)
{
    constexpr int kFiles = 12;
    constexpr int kBefore = 4; // files put in place before the change
    const QByteArray destination = QFile::encodeName(dest());
    const QByteArray away = QFile::encodeName(root() + "/away");
    struct Case {
        const char* what;
        bool mounts;
        std::function<void()> change;
        QString own = QStringLiteral("away/D"); // where the job's folder is afterwards (empty: gone)
        QString error = QStringLiteral("The destination folder was replaced meanwhile");
    };
    const QList<Case> cases = {
        {"renamed away", false,
         [&] {
             ASSERT_EQ(::rename(destination.constData(), away.constData()), 0);
             ASSERT_EQ(::mkdir(destination.constData(), 0755), 0);
         }},
        {"exchanged", false,
         [&] {
             ASSERT_EQ(::mkdir(away.constData(), 0755), 0);
             ASSERT_EQ(::renameat2(AT_FDCWD, destination.constData(), AT_FDCWD, away.constData(), RENAME_EXCHANGE), 0);
         }},
        {"covered by a mount", true,
         [&] { ASSERT_EQ(::mount("tmpfs", destination.constData(), "tmpfs", 0, "size=1m"), 0); }, "dest/D"},
        {"removed", false, [&] { ASSERT_TRUE(QDir(dest()).removeRecursively()); }, "",
         "The destination folder was removed meanwhile"},
    };
    for (const auto operation : {DragOperation::copy, DragOperation::move}) {
        for (const Case& c : cases) {
            if (c.mounts && ::geteuid() != 0)
                continue; // mounting needs root
            SCOPED_TRACE(testing::Message() << c.what << (operation == DragOperation::move ? ", move" : ", copy"));
            for (const QString& path : {src(), dest(), root() + "/away"})
                QDir(path).removeRecursively();
            QDir().mkpath(dest());
            for (int i = 0; i < kFiles; ++i)
                writeFile(src(QString("D/f%1.txt").arg(i, 2, 10, QChar('0'))), "file " + QByteArray::number(i));
            const QSet<QByteArray> before = contents(src());
            auto fake = std::make_shared<FakeFileDescriptorOps>(); // one file after another
            fake->afterRename = [&, placed = 0](const QByteArray&) mutable {
                if (++placed == kBefore)
                    c.change();
            };
            TransferWorker job;
            job.setFileOps(fake);
            EXPECT_EQ(runJob(job, {filePath(src("D"))}, folderPath(dest()), operation), TransferWorkerResult::Error);
            EXPECT_EQ(listing(dest()), QStringList()); // what stands at the path now holds nothing of the job
            if (c.mounts) {
                ASSERT_EQ(::umount2(destination.constData(), MNT_DETACH), 0);
            }
            // The job's own folder, wherever it is now, holds the files put in place before.
            if (!c.own.isEmpty()) {
                EXPECT_EQ(listing(root() + "/" + c.own).size(), kBefore);
            }
            // A move keeps the source of the file last put in place too: its copy is not where the user dropped it.
            const int kept = kFiles - kBefore + (operation == DragOperation::move ? 1 : 0);
            const QStringList errors = entryErrors(job);
            EXPECT_EQ(errors.size(), kept) << errors.join(", ").toStdString();
            for (const QString& error : errors)
                EXPECT_TRUE(error.endsWith(": " + c.error)) << error.toStdString();
            if (operation == DragOperation::move) {
                EXPECT_EQ(listing(src("D")).size(), kept);
            }
            if (!c.own.isEmpty()) // (what was moved into a removed folder went with it)
                expectEveryByteKept(before);
        }
    }
}

// A folder the job has just made, exchanged in one step (renameat2 with RENAME_EXCHANGE, from another thread) for
// another user's folder, as that user could in a folder shared by a group: nothing of the job goes into the other
// user's folder, whether the exchange comes between the making and the opening or once files go in, at the top or
// below; the items that were to go there end in error and nothing is lost.
TEST_F(TransferDataSafetyTest, AFolderExchangedForAnotherUsersFolderTakesNothing)
{
    struct Case {
        const char* what;
        DestinationFolders::Step step;
        const char* level;
    };
    const QList<Case> cases = {{"made, the top", DestinationFolders::Step::Made, "F"},
                               {"entered, the top", DestinationFolders::Step::Entered, "F"},
                               {"made, below", DestinationFolders::Step::Made, "F/sub"},
                               {"entered, below", DestinationFolders::Step::Entered, "F/sub"}};
    // The other user: a thread of its own that exchanges a folder for its own when asked.
    std::mutex mutex;
    std::condition_variable turn;
    QString asked;
    bool exchanged = false;
    bool over = false;
    std::thread other([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            turn.wait(lock, [&] { return over || !asked.isEmpty(); });
            if (over)
                return;
            ::renameat2(AT_FDCWD, QFile::encodeName(asked).constData(), AT_FDCWD,
                        QFile::encodeName(dest("theirs")).constData(), RENAME_EXCHANGE);
            asked.clear();
            exchanged = true;
            turn.notify_all();
        }
    });
    for (const auto operation : {DragOperation::copy, DragOperation::move}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (operation == DragOperation::move ? ", move" : ", copy"));
            for (const QString& path : {src(), dest()})
                QDir(path).removeRecursively();
            writeFile(src("F/a.txt"), "a");
            for (int i = 0; i < 3; ++i)
                writeFile(src(QString("F/sub/b%1.txt").arg(i)), "b" + QByteArray::number(i));
            writeFile(src("F/sub/deeper/c.txt"), "c");
            ASSERT_EQ(::chmod(QFile::encodeName(src("F")).constData(), 0700), 0);
            QDir().mkpath(dest("theirs"));
            ASSERT_EQ(::chmod(QFile::encodeName(dest()).constData(), 0777), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(dest("theirs")).constData(), 0777), 0);
            ASSERT_EQ(::chown(QFile::encodeName(dest("theirs")).constData(), 1001, 1001), 0);
            const QSet<QByteArray> before = contents(src());
            exchanged = false;
            DestinationFolders::setHook([&](DestinationFolders::Step step, const QString& path) {
                std::unique_lock lock(mutex);
                if (step != c.step || path != dest(c.level) || exchanged)
                    return;
                asked = path;
                turn.notify_all();
                turn.wait(lock, [&] { return exchanged; });
            });
            TransferWorker job;
            job.setFileOps(std::make_shared<FakeFileDescriptorOps>()); // across file systems: copied
            const auto result = runJob(job, {filePath(src("F"))}, folderPath(dest()), operation);
            DestinationFolders::setHook({});
            EXPECT_TRUE(exchanged);
            EXPECT_EQ(result, TransferWorkerResult::Error);
            // The other user's folder is at one of the two names; it holds nothing.
            for (const QString& name : {dest(c.level), dest("theirs")}) {
                struct stat info {};
                if (::stat(QFile::encodeName(name).constData(), &info) == 0 && info.st_uid == 1001) {
                    EXPECT_EQ(listing(name).join(", ").toStdString(), "");
                }
            }
            expectEveryByteKept(before);
        }
    }
    {
        std::lock_guard lock(mutex);
        over = true;
    }
    turn.notify_all();
    other.join();
}

// A source that is a link to the very file it would replace at the destination is refused, and the file kept, by a
// copy and a move alike: dropped itself or inside a dropped folder, renamed on one file system or made anew across.
TEST_F(TransferDataSafetyTest, ALinkToItsOwnDestinationIsRefused)
{
    SmallTmpfs elsewhere;
    if (!elsewhere.mounted())
        GTEST_SKIP() << elsewhere.problem().toStdString();
    struct Case {
        const char* what;
        DragOperation operation;
        QString from;
    };
    const QList<Case> cases = {{"copy", DragOperation::copy, src()},
                               {"move on one file system", DragOperation::move, src()},
                               {"move across file systems", DragOperation::move, elsewhere.filePath("src")}};
    for (const Case& c : cases) {
        for (const QString& at : {QString("L"), QString("D/L")}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << at.toStdString());
            for (const QString& path : {c.from, dest()})
                QDir(path).removeRecursively();
            writeFile(dest(at), "the only copy");
            const QString link = c.from + "/" + at;
            QDir().mkpath(QFileInfo(link).path());
            ASSERT_EQ(::symlink(QFile::encodeName(dest(at)).constData(), QFile::encodeName(link).constData()), 0);
            TransferWorker job;
            EXPECT_EQ(runJob(job, {filePath(c.from + "/" + at.section('/', 0, 0))}, folderPath(dest()), c.operation),
                      TransferWorkerResult::Error);
            EXPECT_FALSE(QFileInfo(dest(at)).isSymLink());
            EXPECT_EQ(readFile(dest(at)), "the only copy");
            EXPECT_TRUE(QFileInfo(link).isSymLink());
            EXPECT_EQ(entryErrors(job), QStringList({"L: Destination is the source"}));
        }
    }
}

} // namespace

// A folder the job makes for a copied or moved folder gets the permission bits of its source, and is never wider than
// its source while files go in: a private folder stays private. A folder of that name already at the destination is
// kept as it is.
TEST_F(TransferDataSafetyTest, FoldersMadeAtTheDestinationAreNeverWiderThanTheirSources)
{
    struct Case {
        const char* what;
        DragOperation operation;
        int moveErrno;
    };
    const mode_t umaskBefore = ::umask(022);
    for (const Case& c :
         {Case{"move item by item", DragOperation::move, 0},
          Case{"move across file systems", DragOperation::move, EXDEV}, Case{"copy", DragOperation::copy, EXDEV}}) {
        SCOPED_TRACE(c.what);
        QDir(src()).removeRecursively();
        QDir(dest()).removeRecursively();
        writeFile(src("F/private/deeper/secret.txt"), "secret");
        writeFile(src("F/shared/note.txt"), "note");
        writeFile(src("G/private/secret.txt"), "secret");
        const std::map<QString, mode_t> modes = {
            {"F/private", 0700}, {"F/private/deeper", 0750}, {"F/shared", 0775}, {"G", 0711}, {"G/private", 0700}};
        for (const auto& [path, mode] : modes)
            ASSERT_EQ(::chmod(QFile::encodeName(src(path)).constData(), mode), 0);
        QDir().mkpath(dest("F")); // F is merged item by item; G is made
        ASSERT_EQ(::chmod(QFile::encodeName(dest("F")).constData(), 0755), 0);
        auto fake = std::make_shared<FakeFileDescriptorOps>();
        fake->moveErrno = c.moveErrno;
        QStringList wider; // folders seen wider than their sources while files went in
        fake->afterRename = [&](const QByteArray& to) {
            for (const auto& [path, mode] : modes) {
                struct stat info {};
                if (::stat(QFile::encodeName(dest(path)).constData(), &info) == 0 && (info.st_mode & 0777 & ~mode))
                    wider.append(path + " as " + pathFromBytes(to));
            }
        };
        TransferWorker job;
        job.setFileOps(fake);
        EXPECT_EQ(runJob(job, {filePath(src("F")), filePath(src("G"))}, folderPath(dest()), c.operation),
                  TransferWorkerResult::Done);
        EXPECT_EQ(wider, QStringList());
        for (const auto& [path, mode] : modes) {
            struct stat info {};
            ASSERT_EQ(::stat(QFile::encodeName(dest(path)).constData(), &info), 0) << path.toStdString();
            EXPECT_EQ(info.st_mode & 07777, mode) << path.toStdString();
        }
        struct stat kept {};
        ASSERT_EQ(::stat(QFile::encodeName(dest("F")).constData(), &kept), 0);
        EXPECT_EQ(kept.st_mode & 07777, 0755u);
        EXPECT_EQ(readFile(dest("F/private/deeper/secret.txt")), "secret");
    }
    ::umask(umaskBefore);
}

// Below the destination no link is followed: a link where a folder goes fails those items, as cp refuses, and their
// sources stay; nothing reaches the folder the link points to. The destination folder itself may be a link.
TEST_F(TransferDataSafetyTest, ALinkBelowTheDestinationIsNeverFollowed)
{
    struct Case {
        const char* what;
        DragOperation operation;
        int moveErrno;
    };
    for (const Case& c :
         {Case{"move on one file system", DragOperation::move, 0},
          Case{"move across file systems", DragOperation::move, EXDEV}, Case{"copy", DragOperation::copy, EXDEV}}) {
        SCOPED_TRACE(c.what);
        for (const QString& path : {src(), dest(), root() + "/elsewhere", root() + "/favourite"})
            QDir(path).removeRecursively();
        writeFile(src("F/sub/x.txt"), "x");
        writeFile(src("F/top.txt"), "top");
        QDir().mkpath(dest("F"));
        QDir().mkpath(root() + "/elsewhere");
        ASSERT_EQ(::symlink(QFile::encodeName(root() + "/elsewhere").constData(),
                            QFile::encodeName(dest("F/sub")).constData()),
                  0);
        auto fake = std::make_shared<FakeFileDescriptorOps>();
        fake->moveErrno = c.moveErrno;
        TransferWorker job;
        job.setFileOps(fake);
        EXPECT_EQ(runJob(job, {filePath(src("F"))}, folderPath(dest()), c.operation), TransferWorkerResult::Error);
        EXPECT_EQ(listing(root() + "/elsewhere"), QStringList());
        EXPECT_EQ(readFile(src("F/sub/x.txt")), "x");
        EXPECT_EQ(readFile(dest("F/top.txt")), "top");
        EXPECT_TRUE(QFileInfo(dest("F/sub")).isSymLink());
        QStringList errors = entryErrors(job);
        errors.removeDuplicates();
        EXPECT_EQ(errors, QStringList({"sub: Cannot overwrite non-folder", "x.txt: Cannot overwrite non-folder"}));

        // Through a destination that is itself a link, the same folder takes them.
        QFile::remove(dest("F/sub"));
        QDir(dest()).rename(dest(), root() + "/favourite");
        ASSERT_EQ(
            ::symlink(QFile::encodeName(root() + "/favourite").constData(), QFile::encodeName(dest()).constData()), 0);
        TransferWorker again;
        again.setFileOps(fake);
        EXPECT_EQ(runJob(again, {filePath(src("F"))}, folderPath(dest()), c.operation), TransferWorkerResult::Done);
        EXPECT_EQ(readFile(root() + "/favourite/F/sub/x.txt"), "x");
        QFile::remove(dest());
    }
}

// A folder made below the destination and swapped for a link right after (as another member of a shared folder's group
// could, with one exchanging rename): nothing goes through the link, the items that were to go into the folder end in
// error and their sources stay.
TEST_F(TransferDataSafetyTest, AFolderSwappedForALinkDuringTheJobIsNeverFollowed)
{
    for (const auto operation : {DragOperation::copy, DragOperation::move}) {
        SCOPED_TRACE(int(operation));
        for (const QString& path : {src(), dest(), root() + "/theirs"})
            QDir(path).removeRecursively();
        writeFile(src("F/top.txt"), "top");
        for (int i = 0; i < 3; ++i)
            writeFile(src(QString("F/sub/x%1.txt").arg(i)), "private");
        QDir().mkpath(root() + "/theirs");
        QDir().mkpath(dest("F"));
        ASSERT_EQ(
            ::symlink(QFile::encodeName(root() + "/theirs").constData(), QFile::encodeName(dest("F/link")).constData()),
            0);
        DestinationFolders::setHook([&](DestinationFolders::Step step, const QString& path) {
            if (step == DestinationFolders::Step::Entered && path == dest("F/sub"))
                ::renameat2(AT_FDCWD, QFile::encodeName(dest("F/sub")).constData(), AT_FDCWD,
                            QFile::encodeName(dest("F/link")).constData(), RENAME_EXCHANGE);
        });
        auto fake = std::make_shared<FakeFileDescriptorOps>(); // across file systems
        TransferWorker job;
        job.setFileOps(fake);
        const auto result = runJob(job, {filePath(src("F"))}, folderPath(dest()), operation);
        DestinationFolders::setHook({});
        EXPECT_EQ(result, TransferWorkerResult::Error);
        EXPECT_EQ(listing(root() + "/theirs").join(", ").toStdString(), "");
        EXPECT_EQ(readFile(dest("F/top.txt")), "top");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(readFile(src(QString("F/sub/x%1.txt").arg(i))), "private");
    }
}
