// The earlier panels' listing: which subfolders, in which order, with which flag, and what a failure leaves.
#include "Legacy/EarlierSubfolderListing.h"
#include "Legacy/LegacyFixture.h"
#include "fakes/InjectingListingFileSystem.h"

namespace {

class EarlierSubfolderListingTest : public LegacyTest {
protected:
    void mkdirs(const QStringList& rels) const
    {
        for (const QString& rel : rels)
            ASSERT_TRUE(QDir().mkpath(path(rel)));
    }
    // "name" or "name>" for a subfolder with subfolders of its own.
    static QStringList describe(const QList<DirectoryItem>& entries)
    {
        QStringList out;
        for (const DirectoryItem& e : entries)
            out << e.url.adjusted(QUrl::StripTrailingSlash).fileName() + (e.hasChildren ? ">" : "");
        return out;
    }
};

TEST_F(EarlierSubfolderListingTest, ListsVisibleFoldersByNameWithTheirFlag)
{
    mkdirs({"root/b/x", "root/A", "root/C/.git", "root/a", "root/.hidden/inner", "root/B/y", "root/d", "elsewhere/z"});
    file("root/file.txt");
    file("root/d/not-a-folder");
    // A link to a folder is no subfolder of the listing, but counts for the flag of the folder that holds it.
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("root/link")));
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("root/a/link")));

    const QList<DirectoryItem> entries = listSubfolders(folder("root"));
    EXPECT_EQ(describe(entries), (QStringList{"a>", "A", "b>", "B>", "C", "d"}));
    EXPECT_EQ(entries.first().url, folder("root/a"));
    EXPECT_TRUE(CapturingSink::shared().take().isEmpty());
}

TEST_F(EarlierSubfolderListingTest, EqualNamesKeepTheirOrder)
{
    using subfolders::ChildDir;
    QList<ChildDir> dirs = {{"b", "/1/b"}, {"a", "/2/a"}, {"b", "/3/b"}, {"A", "/4/A"}, {"a", "/5/a"}};
    subfolders::sortByName(dirs);
    QByteArrayList order;
    for (const ChildDir& d : dirs)
        order << d.nativePath;
    EXPECT_EQ(order, (QByteArrayList{"/2/a", "/5/a", "/4/A", "/1/b", "/3/b"}));
}

TEST_F(EarlierSubfolderListingTest, FailuresAreLoggedAndSwallowed)
{
    mkdirs({"root/Open/inner", "root/Locked/inner"});
    InjectingListingFileSystem fs;
    fs.failingOpen = {"Locked"};

    // An unreadable subfolder is listed without a flag, with one line.
    EXPECT_EQ(describe(listSubfolders(folder("root"), fs)), (QStringList{"Locked", "Open>"}));
    EXPECT_EQ(CapturingSink::shared().take(),
              (QStringList{"Could not check if folder has subfolders: " + QString::fromLocal8Bit(strerror(EACCES))}));

    // An unreadable folder lists nothing, with two lines.
    const QUrl vanished = QUrl::fromLocalFile(path("vanished/"));
    EXPECT_TRUE(listSubfolders(vanished).isEmpty());
    EXPECT_EQ(CapturingSink::shared().take(), (QStringList{"could not load sub folders for " + path("vanished") + "/",
                                                           QString::fromLocal8Bit(strerror(ENOENT))}));
    EXPECT_FALSE(folderHasSubfolders(vanished));
    EXPECT_EQ(CapturingSink::shared().take().size(), 1);
}

TEST_F(EarlierSubfolderListingTest, EachFlagIsCheckedUnderTheNearestBookmark)
{
    mkdirs({"root/Own/inner", "root/Dead/inner", "root/Plain/inner"});
    Sandbox::shared().storeBookmark(folder("root"));
    Sandbox::shared().storeBookmark(folder("root/Own"));
    Sandbox::shared().storeBookmark(folder("root/Dead"));
    fakes.bookmarks->goneUrls << folder("root/Dead").toString();

    EXPECT_EQ(describe(listSubfolders(folder("root"))), (QStringList{"Dead>", "Own>", "Plain>"}));
    // The dead bookmark ends its walk: the parent's is not tried for it, and the check runs without access.
    EXPECT_EQ(fakes.bookmarks->started, (QStringList{folder("root/Own").toString(), folder("root").toString()}));
    EXPECT_EQ(fakes.bookmarks->openAccesses, 0);
}

} // namespace
