/*
 * Checks how a source path is turned into a flat list of transfer items, and how a finished copy
 * is validated. Gathering appends to a list and adds to two totals that the caller owns, so
 * several sources can be collected one after another. Each item keeps its index and its path
 * relative to a base folder. Validation compares source and destination by the chosen method and
 * reports failures as log lines, which the tests read from a capturing sink. Real files below the
 * fixture's folders are used throughout.
 */
#include "Transfer/FileGatherer.h"
#include "Transfer/TransferRun.h"
#include "TransferFixture.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

class FileGathererTest : public TransferFixture {};

// The size of a folder entry depends on the file system, so it is asked for and not written down.
// `lstat` measures a link itself and not its target.
qint64 ownSize(const QString& path)
{
    struct stat info {};
    ::lstat(path.toUtf8().constData(), &info);
    return info.st_size;
}

TEST_F(FileGathererTest, AFolderGivesEveryItemBelowItWithItsOwnName)
{
    writeFile(src("F/a.txt"), "aaa");
    writeFile(src("F/B/b.txt"), "bbbbb");
    writeFile(src("F/.hidden"), "h");
    QList<GatheredItem> items;
    // Both start at 0 here because gathering adds to them and does not reset them.
    qint64 total = 0;
    int count = 0;
    FileGatherer::gather(filePath(src("F")), src(), items, total, count);
    QStringList paths;
    for (const GatheredItem& item : items) {
        paths.append(item.relativePath().toString());
        // Base, slash and relative path together must give back the real location.
        EXPECT_EQ(item.localPath(), filePath(src() + "/" + item.relativePath().toString()));
    }
    // Folders are listed in no fixed order, so the paths are sorted before comparing. Capitals and
    // the dot sort before small letters.
    paths.sort();
    EXPECT_EQ(paths, QStringList({"F/.hidden", "F/B", "F/B/b.txt", "F/a.txt"}));
    // The files bring 3, 5 and 1 bytes, and the subfolder counts with its own size. The starting
    // folder F is not an item, so its size is left out and the count is 4.
    EXPECT_EQ(total, 3 + 5 + 1 + ownSize(src("F/B")));
    EXPECT_EQ(count, 4);
    // Indexes follow the positions in the list, without gaps.
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].index, i);
    // Pre-order: a folder comes before what it holds.
    const auto indexOf = [&](const QString& rel) {
        return std::find_if(items.begin(), items.end(), [&](const GatheredItem& i) { return i.relativePath() == rel; })
               - items.begin();
    };
    EXPECT_LT(indexOf("F/B"), indexOf("F/B/b.txt"));
}

// Folders are listed side by side, many more than are listed at once: the items still come in the order of a walk
// that goes into each folder as it meets it (the order the file system lists each folder in).
TEST_F(FileGathererTest, ManyFoldersComeInPreOrder)
{
    // The folders differ in shape so that some take longer to list than others: every third one
    // has a subfolder with a file and every seventh an empty one, and d0 and d21 have both.
    for (int i = 0; i < 40; ++i) {
        const QString folder = src(QStringLiteral("F/d%1").arg(i));
        writeFile(folder + "/a.txt", "a");
        if (i % 3 == 0)
            writeFile(folder + QStringLiteral("/sub/s%1.txt").arg(i), "s");
        if (i % 7 == 0)
            QDir().mkpath(folder + "/empty");
        writeFile(src(QStringLiteral("F/f%1.txt").arg(i)), "f");
    }
    QStringList expected;
    // The standard iterator goes depth first in the order the system lists entries, and by default
    // does not follow links to folders. The added 1 skips the slash after the base path.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src("F").toStdString()))
        expected.append(QString::fromStdString(entry.path().string()).mid(src().size() + 1));
    QList<GatheredItem> items;
    qint64 total = 0;
    int count = 0;
    FileGatherer::gather(filePath(src("F")), src(), items, total, count);
    QStringList paths;
    for (const GatheredItem& item : items)
        paths.append(item.relativePath().toString());
    // Compared without sorting, since the order is what is tested.
    EXPECT_EQ(paths, expected);
}

TEST_F(FileGathererTest, OnlyTheLeadingBasePathIsTakenOff)
{
    const QString base = src("x");
    // `src("x")` is a full path, so the base appears a second time inside the tree. Removing every
    // occurrence would shorten the inner part as well and lose the real place of the file.
    writeFile(base + "/x" + src("x") + "/f.txt", "1"); // the base path occurs again deeper down
    QList<GatheredItem> items;
    qint64 total = 0;
    int count = 0;
    FileGatherer::gather(filePath(base + "/x"), base, items, total, count);
    QStringList paths;
    for (const GatheredItem& item : items)
        paths.append(item.relativePath().toString());
    EXPECT_TRUE(paths.contains("x" + src("x") + "/f.txt")) << paths.join(", ").toStdString();
}

TEST_F(FileGathererTest, MissingSourcesAddNothingAndIndexesContinue)
{
    writeFile(src("one.txt"), "1");
    writeFile(src("two/t.txt"), "22");
    QList<GatheredItem> items;
    qint64 total = 0;
    int count = 0;
    // The three calls share one list and one total, as a transfer with several sources does.
    FileGatherer::gather(filePath(src("one.txt")), src(), items, total, count);
    FileGatherer::gather(filePath(src("missing")), src(), items, total, count);
    FileGatherer::gather(filePath(src("two")), src(), items, total, count);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].relativePath().toString(), "one.txt");
    // The missing source used up no index: the file after it gets 1, not 2.
    EXPECT_EQ(items[1].index, 1);
    EXPECT_EQ(items[1].relativePath().toString(), "two/t.txt");
    // One byte from the first file and two from the second.
    EXPECT_EQ(total, 3);
}

TEST_F(FileGathererTest, LinksToFoldersAreItemsNotWalkedInto)
{
    writeFile(src("elsewhere/deep.txt"), "d");
    QDir().mkpath(src("F"));
    // The target lies outside F, so deep.txt could enter the list only through the link.
    ASSERT_EQ(::symlink(src("elsewhere").toUtf8().constData(), src("F/link").toUtf8().constData()), 0);
    QList<GatheredItem> items;
    qint64 total = 0;
    int count = 0;
    FileGatherer::gather(filePath(src("F")), src(), items, total, count);
    // One item means that the link was recorded and not followed.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].relativePath().toString(), "F/link");
}

TEST_F(FileGathererTest, ValidationTable)
{
    // Both texts are 11 bytes long and differ in the last letter, so a size check passes where a
    // hash check must fail.
    writeFile(src("a.txt"), "same size A");
    writeFile(dest("a.txt"), "same size B");
    writeFile(dest("copy.txt"), "same size A");
    const QString source = filePath(src("a.txt"));
    const QString missing = filePath(dest("missing.txt"));
    // Validation needs only the two paths and the type here, so the collaborators are left null.
    TransferRun run(nullptr, nullptr, std::make_shared<TransferReport>(), nullptr, false);
    struct Case {
        TransferWorkerValidationType type;
        QString destination;
        bool passes;
    };
    // Off passes without a destination file, while Size and Sha256 fail when it is missing. MD5 is
    // refused even for an identical copy.
    const QList<Case> cases = {
        {TransferWorkerValidationType::Off, missing, true},
        {TransferWorkerValidationType::Size, filePath(dest("a.txt")), true},
        {TransferWorkerValidationType::Size, missing, false},
        {TransferWorkerValidationType::Sha256, filePath(dest("copy.txt")), true},
        {TransferWorkerValidationType::Sha256, filePath(dest("a.txt")), false},
        {TransferWorkerValidationType::Sha256, missing, false},
        {TransferWorkerValidationType::MD5, filePath(dest("copy.txt")), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run.validate(source, c.destination, c.type), c.passes)
            << rawValue(c.type).toStdString() << " " << c.destination.toStdString();

    // Taking the lines empties the sink, so messages from the table above do not mix with the ones
    // counted next.
    CapturingSink::shared().take();
    run.validate(source, missing, TransferWorkerValidationType::Size);
    const QStringList sizeLines = CapturingSink::shared().take();
    // A missing file gives three lines in a fixed order: the system's error text, the two paths
    // whose size is unknown, and the failed validation.
    ASSERT_EQ(sizeLines.size(), 3);
    EXPECT_EQ(sizeLines[0], errnoText(ENOENT));
    const QString sourceUrl = QUrl::fromLocalFile(source).toString(),
                  missingUrl = QUrl::fromLocalFile(missing).toString();
    EXPECT_EQ(sizeLines[1], "Could not determine size for " + sourceUrl + " or " + missingUrl);
    EXPECT_EQ(sizeLines[2], "Validation failed for " + sourceUrl + " and " + missingUrl);

    run.validate(source, missing, TransferWorkerValidationType::Sha256);
    const QStringList hashLines = CapturingSink::shared().take();
    ASSERT_EQ(hashLines.size(), 2);
    // Only the start is compared, since the rest of the message is not fixed here.
    EXPECT_TRUE(hashLines[0].startsWith("Error hashing file: "));
    run.validate(source, missing, TransferWorkerValidationType::MD5);
    // The refusal of MD5 leaves no line in the log, unlike the other failures.
    EXPECT_TRUE(CapturingSink::shared().take().isEmpty());
}

TEST_F(FileGathererTest, Sha256IsLowerCaseHex)
{
    writeFile(src("abc"), "abc");
    EXPECT_EQ(Hasher::sha256(filePath(src("abc"))),
              QString("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // An unreadable file gives no value, which a caller cannot mistake for a digest.
    EXPECT_EQ(Hasher::sha256(filePath(src("none"))), std::nullopt);
}

} // namespace
