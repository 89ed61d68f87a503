#include "Platform/AtomicFile.h"

#include "fakes/FakeFileDescriptorOps.h"
#include "support/SmallTmpfs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Sizes on either side of the 16 KiB a buffered writer holds back until it is closed.
QByteArray payload(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

} // namespace

// A disk that fills up during the write, at every point, leaves the old file whole and says why; so do a flush and a
// close that fail. Writes cut short or interrupted still make the whole file.
TEST(AtomicFile, AFailedWriteFlushOrCloseLeavesTheOldFileAndSaysWhy)
{
    struct Case {
        const char* name;
        qsizetype size;
        std::function<void(FakeFileDescriptorOps&)> inject;
        bool succeeds;
        const char* reason;
    };
    const Case cases[] = {
        {"full from the start", 6114, [](auto& f) { f.writeFailAfter = 0; }, false, "No space left on device"},
        {"full after 4 KiB", 6114, [](auto& f) { f.writeFailAfter = 4096; }, false, "No space left on device"},
        {"full just below 16 KiB", 16383, [](auto& f) { f.writeFailAfter = 16382; }, false, "No space left"},
        {"full just above 16 KiB", 16385, [](auto& f) { f.writeFailAfter = 16384; }, false, "No space left"},
        {"over quota at 40 KB", 100000, [](auto& f) { f.writeFailAfter = 40000, f.writeErrno = EDQUOT; }, false,
         "quota"},
        {"a flush that fails", 6114, [](auto& f) { f.fsyncErrno = EIO; }, false, "Input/output error"},
        {"a close that fails", 6114, [](auto& f) { f.closeWrittenErrno = ENOSPC; }, false, "No space left"},
        {"short and interrupted writes", 70000, [](auto& f) { f.maxWrite = 777, f.interrupt = true; }, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        ASSERT_TRUE(put(path, "the old settings"));
        FakeFileDescriptorOps ops;
        c.inject(ops);
        QString error;
        FileIdentity written;
        EXPECT_EQ(writeFileAtomically(ops, path, payload(c.size), &error, &written), c.succeeds);
        EXPECT_EQ(contentsOf(path), c.succeeds ? payload(c.size) : QByteArray("the old settings"));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << qPrintable(error);
        EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("settings.json")}) << "a temporary was left";
        if (c.succeeds) {
            EXPECT_EQ(fileIdentity(path), written);
        }
    }
}

// The old file is replaced by a rename in its folder: one the writer may not write itself (another user's, read only)
// is replaced all the same, keeping its permission bits; a link is written through to the file it names.
TEST(AtomicFile, ReplacesAReadOnlyFileAndWritesThroughALink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    ASSERT_TRUE(put(path, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    ASSERT_TRUE(writeFileAtomically(path, "new"));
    EXPECT_EQ(contentsOf(path), "new");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);

    const QString real = dir.filePath(QStringLiteral("kept/real.json"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("kept"))));
    ASSERT_TRUE(put(real, "old"));
    const QString link = dir.filePath(QStringLiteral("link.json"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(writeFileAtomically(link, "through the link"));
    EXPECT_EQ(contentsOf(real), "through the link");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// On a file system that is really full, a write of any size that does not fit leaves the old file as it was; one
// that fits replaces it.
TEST(AtomicFile, OnARealFullDiskTheOldFileStays)
{
    struct Case {
        qint64 freeBytes;
        qsizetype size;
        bool fits;
    };
    const Case cases[] = {{0, 100, false},      {0, 6114, false},      {8192, 6114, true},
                          {8192, 12000, false}, {8192, 16383, false},  {8192, 16385, false},
                          {20480, 16385, true}, {20480, 40000, false}, {65536, 1024 * 1024, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes with " << c.freeBytes << " free");
        SmallTmpfs disk(2 * 1024 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << qPrintable(disk.problem()) << "; the injected failures above cover the same ground";
        const QString path = disk.filePath(QStringLiteral("settings.json"));
        ASSERT_TRUE(put(path, "the old settings"));
        ASSERT_TRUE(disk.fillLeaving(c.freeBytes));
        QString error;
        EXPECT_EQ(writeFileAtomically(path, payload(c.size), &error), c.fits) << qPrintable(error);
        EXPECT_EQ(contentsOf(path), c.fits ? payload(c.size) : QByteArray("the old settings"));
        if (!c.fits) {
            EXPECT_EQ(error, QStringLiteral("No space left on device"));
        }
        QStringList left = namesIn(disk.path());
        left.removeOne(QStringLiteral("filler"));
        EXPECT_EQ(left, QStringList{QStringLiteral("settings.json")});
    }
}

// A writer killed between writing its temporary and renaming it leaves "<file>.<pid>-<n>.tmp" behind: the next write
// removes those of writers that have ended, and nothing else beside the file.
TEST(AtomicFile, TemporariesOfWritersThatEndedAreRemovedByTheNextWrite)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("store.json"));
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const QString deadPid = QString::number(ended.processId());
    ASSERT_TRUE(ended.waitForFinished());
    const QStringList leftovers = {QStringLiteral("store.json.%1-1.tmp").arg(deadPid),
                                   QStringLiteral("store.json.2147483646-17.tmp")};
    const QStringList kept = {QStringLiteral("store.json.1-1.tmp"), // a writer that runs
                              QStringLiteral("store.json.backup.tmp"), QStringLiteral("other.json.2147483646-1.tmp"),
                              QStringLiteral("store.json.2147483646-1.tmp.mine")};
    for (const QString& name : leftovers + kept)
        ASSERT_TRUE(put(dir.filePath(name), "x"));
    ASSERT_TRUE(writeFileAtomically(file, "new"));
    EXPECT_EQ(contentsOf(file), "new");
    QStringList expected = kept;
    expected.append(QStringLiteral("store.json"));
    expected.sort();
    EXPECT_EQ(namesIn(dir.path()), expected);
}
