/*
 * Runs listChildDirs and hasVisibleChildDir against real folder trees built in a temporary
 * directory. Each test lays out its tree with relative names, calls one or both functions, and
 * compares the names, flags and errno values that come back. Read and type lookup failures, which
 * a real folder won't produce on demand, come from an InjectingListingFileSystem passed as the
 * last argument.
 */
#include "Core/Interaction/SubfolderListing.h"
#include "fakes/InjectingListingFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace subfolders;

namespace {

class SubfolderListingTest : public ::testing::Test {
protected:
    QString path(const QString& rel) const { return m_dir.path() + QLatin1Char('/') + rel; }
    // mkpath creates missing parents, so "deep/a/b/c/d" alone makes five nested folders. A failed
    // ASSERT leaves only this helper; the calling test runs on.
    void mkdirs(const QStringList& rels) const
    {
        for (const QString& rel : rels)
            ASSERT_TRUE(QDir().mkpath(path(rel))) << rel.toStdString();
    }
    // Opening for writing creates the file but no folders, so the parents must already exist: call
    // mkdirs first.
    void touch(const QStringList& rels) const
    {
        for (const QString& rel : rels) {
            QFile f(path(rel));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << rel.toStdString();
        }
    }
    // Keeps the listing's order, so callers sort the result themselves where order doesn't matter.
    static QStringList names(const ChildDirListing& listing)
    {
        QStringList out;
        for (const ChildDir& d : listing.dirs)
            out << d.name;
        return out;
    }
    // The visible folder names in the order the folder itself gives them.
    static QStringList readdirOrder(const QString& dir)
    {
        QStringList out;
        DIR* d = ::opendir(QFile::encodeName(dir).constData());
        // d_type describes the entry itself, so a link to a folder is left out here, which matches
        // a listing made with doNotFollow.
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.' && e->d_type == DT_DIR)
                out << QFile::decodeName(e->d_name);
        ::closedir(d);
        return out;
    }

    // The test framework builds a new fixture for each test, so no tree is shared between tests,
    // and it is deleted with the fixture.
    QTemporaryDir m_dir;
};

TEST_F(SubfolderListingTest, ListsVisibleSubfoldersInTheFoldersOwnOrder)
{
    struct Case {
        const char* what;
        QStringList dirs, files;
        QStringList expected; // sorted; the order itself is checked against readdir
    };
    const QList<Case> cases = {
        {"empty", {"root"}, {}, {}},
        {"files only", {"root"}, {"root/a.txt", "root/b"}, {}},
        {"hidden skipped", {"root/.git", "root/.hidden/inner", "root/Docs"}, {"root/.profile"}, {"Docs"}},
        {"many", {"root/b", "root/a", "root/C", "root/z z", "root/ünï"}, {"root/f"}, {"C", "a", "b", "z z", "ünï"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Gives each case a tree of its own (case0/root, case1/root), so entries of one case can't
        // turn up in the next.
        const QString base = QStringLiteral("case%1/").arg(n++);
        QStringList dirs, files;
        for (const QString& d : c.dirs)
            dirs << base + d;
        for (const QString& f : c.files)
            files << base + f;
        mkdirs(dirs);
        touch(files);
        const QString root = path(base + QStringLiteral("root"));
        const ChildDirListing listing = listChildDirs(root, LinkPolicy::doNotFollow);
        EXPECT_TRUE(listing.ok()) << c.what;
        EXPECT_EQ(names(listing), readdirOrder(root)) << c.what;
        QStringList sorted = names(listing);
        // QString sorts by character code, not by language: "C" (67) comes before "a" (97), and
        // "ünï" (252) after "z z" (122).
        sorted.sort();
        EXPECT_EQ(sorted, c.expected) << c.what;
        for (const ChildDir& d : listing.dirs)
            EXPECT_EQ(d.path(), root + QLatin1Char('/') + d.name) << c.what;
    }
}

TEST_F(SubfolderListingTest, ChildCheckStopsAtTheFirstVisibleFolder)
{
    mkdirs({"files", "onlyHidden/.cache", "deep/a/b/c/d", "mixed/.x", "mixed/y"});
    touch({"files/one", "files/two", "onlyHidden/visible.txt"});
    struct Case {
        const char* dir;
        bool found;
    };
    // Only direct children count: "deep" is found through "a", while its innermost folder "d" is
    // empty and gives false.
    for (const Case& c : {Case{"files", false}, Case{"onlyHidden", false}, Case{"deep", true}, Case{"mixed", true},
                          Case{"deep/a/b/c/d", false}}) {
        const ChildDirProbe probe = hasVisibleChildDir(path(c.dir), LinkPolicy::doNotFollow);
        EXPECT_EQ(probe.found, c.found) << c.dir;
        // Finding no folder is a normal answer, so error stays 0 for the false cases too.
        EXPECT_EQ(probe.error, 0) << c.dir;
    }
    // Reading past the first folder would fail: the check must not get that far.
    mkdirs({"two/a", "two/b"});
    InjectingListingFileSystem fs;
    fs.failReadAfter = 1;
    const ChildDirProbe probe = hasVisibleChildDir(path("two"), LinkPolicy::doNotFollow, fs);
    EXPECT_TRUE(probe.found);
    EXPECT_EQ(probe.error, 0);
}

TEST_F(SubfolderListingTest, FolderThatCannotBeReadFailsWithItsError)
{
    mkdirs({"root/a"});
    touch({"file"});
    EXPECT_EQ(listChildDirs(path("gone"), LinkPolicy::doNotFollow).error, ENOENT);
    EXPECT_EQ(listChildDirs(path("file"), LinkPolicy::doNotFollow).error, ENOTDIR);
    EXPECT_EQ(hasVisibleChildDir(path("gone"), LinkPolicy::doNotFollow).error, ENOENT);

    InjectingListingFileSystem fs;
    fs.failReadAfter = 0;
    const ChildDirListing broken = listChildDirs(path("root"), LinkPolicy::doNotFollow, fs);
    EXPECT_EQ(broken.error, EIO);
    // root does contain "a", so the empty list comes from the failed read and not from an empty
    // folder.
    EXPECT_TRUE(broken.dirs.isEmpty());
}

TEST_F(SubfolderListingTest, EntryWhoseTypeCannotBeReadIsSkippedAndReported)
{
    mkdirs({"root/good", "root/broken", "root/unknownButFine"});
    touch({"root/unknownFile"});
    InjectingListingFileSystem fs;
    // "broken" is in both lists: its unknown type forces a lookup, and that lookup fails.
    // "unknownFile" resolves to a plain file and is dropped without being reported as skipped.
    fs.unknownType = {"broken", "unknownButFine", "unknownFile"};
    fs.failingStat = {"broken"};
    const ChildDirListing listing = listChildDirs(path("root"), LinkPolicy::doNotFollow, fs);
    // One unreadable entry must not fail the whole listing.
    ASSERT_TRUE(listing.ok());
    QStringList got = names(listing);
    got.sort();
    EXPECT_EQ(got, (QStringList{"good", "unknownButFine"})); // the type lookup served the unknown ones
    ASSERT_EQ(listing.skipped.size(), 1);
    EXPECT_EQ(listing.skipped[0].name, "broken");
    EXPECT_EQ(listing.skipped[0].error, EACCES);
}

TEST_F(SubfolderListingTest, LinksToFoldersCountOnlyWhenFollowed)
{
    mkdirs({"root/real", "target/inner"});
    ASSERT_TRUE(QFile::link(path("target"), path("root/link")));
    ASSERT_TRUE(QFile::link(path("nowhere"), path("root/dangling")));
    // probe holds nothing but a link, so the answers below depend on the link policy alone.
    mkdirs({"probe"});
    ASSERT_TRUE(QFile::link(path("target"), path("probe/link")));

    QStringList plain = names(listChildDirs(path("root"), LinkPolicy::doNotFollow));
    EXPECT_EQ(plain, QStringList{"real"});
    const ChildDirListing followed = listChildDirs(path("root"), LinkPolicy::follow);
    QStringList both = names(followed);
    both.sort();
    EXPECT_EQ(both, (QStringList{"link", "real"}));
    EXPECT_TRUE(followed.skipped.isEmpty()); // a dangling link is no folder, not a failure

    EXPECT_FALSE(hasVisibleChildDir(path("probe"), LinkPolicy::doNotFollow).found);
    EXPECT_TRUE(hasVisibleChildDir(path("probe"), LinkPolicy::follow).found);
}

} // namespace
