/*
 * Checks DirectoryFetcher against a real folder tree that SetUp builds anew in a temporary
 * directory. Most cases call the static listDirectories directly and look at the status, the rows
 * and their slash-ended URLs. The last one goes through fetch, which needs a stored bookmark and
 * does its work on another thread. InjectingListingFileSystem is passed in where an entry has to
 * fail or where the threads that opened folders must be known.
 */
#include "Features/SubfolderMenu/DirectoryFetcher.h"
#include "Model/Urls.h"
#include "Platform/Paths/LocalPath.h"
#include "Platform/Paths/UrlText.h"
#include "Services/Sandbox.h"
#include "fakes/FakePlatform.h"
#include "fakes/InjectingListingFileSystem.h"
#include "support/CapturingSink.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

class DirectoryFetcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkpath also makes the parents, so naming the deepest folders is enough. The dot folders
        // are there to be left out: .hidden must get no row, and Notes holds nothing but .git, so
        // it must count as having no children.
        for (const char* d : {"fav/Projects/quill/src", "fav/Photos", "fav/.hidden/inner", "fav/Notes/.git"})
            ASSERT_TRUE(QDir().mkpath(path(d)));
        // A plain file must not make Photos look as if it had a subfolder.
        QFile file(path("fav/Photos/one.jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The sink is shared between tests. Emptying it here lets a test count the lines it caused
        // itself.
        CapturingSink::shared().take();
    }
    QString path(const QString& rel) const { return m_dir.path() + QLatin1Char('/') + rel; }
    QUrl folderUrl(const QString& rel) const { return QUrl::fromLocalFile(path(rel) + QLatin1Char('/')); }

    QTemporaryDir m_dir;
};

TEST_F(DirectoryFetcherTest, ListsSubfoldersWithWhetherTheyHoldVisibleOnes)
{
    const DirectoryFetchResult result = DirectoryFetcher::listDirectories(folderUrl("fav"));
    ASSERT_EQ(result.status, DirectoryFetchResult::Status::listed);
    // Keyed by name, so the check does not depend on the order in which the folder is read.
    QMap<QString, bool> rows;
    for (const DirectoryItem& item : result.items) {
        rows.insert(item.name, item.hasChildren);
        EXPECT_EQ(item.url, folderUrl("fav/" + item.name)) << "a folder URL ends in a slash";
    }
    const QMap<QString, bool> expected{{"Projects", true}, {"Photos", false}, {"Notes", false}};
    EXPECT_EQ(rows, expected);
}

// A folder named in Latin-1 ("caf\xe9", not UTF-8) gets a row whose URL names it byte for byte: its own listing works.
TEST_F(DirectoryFetcherTest, ARowOfAFolderWhoseNameIsNotUtf8ListsItsChildren)
{
    const QByteArray folder = QFile::encodeName(path("fav")) + "/caf\xe9";
    // Made with the raw bytes through mkdir, because a QString would not carry the lone byte E9
    // through to the file name.
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((folder + "/inn\xe9r").constData(), 0755), 0);

    const DirectoryFetchResult result = DirectoryFetcher::listDirectories(folderUrl("fav"));
    ASSERT_EQ(result.status, DirectoryFetchResult::Status::listed);
    const auto row = std::find_if(result.items.begin(), result.items.end(),
                                  [](const DirectoryItem& item) { return item.name.startsWith("caf"); });
    ASSERT_NE(row, result.items.end());
    EXPECT_TRUE(row->hasChildren);
    EXPECT_EQ(row->name, QString("caf") + QChar::ReplacementCharacter) << "the name as shown";
    EXPECT_TRUE(row->url.toString(QUrl::FullyEncoded).endsWith("/fav/caf%E9/")) << row->url.toString().toStdString();

    // The row's own URL goes back in, as happens when a child level opens. Had it been built from
    // the shown name, with its replacement character, this folder would not be found.
    const DirectoryFetchResult children = DirectoryFetcher::listDirectories(row->url);
    ASSERT_EQ(children.status, DirectoryFetchResult::Status::listed) << children.error.toStdString();
    ASSERT_EQ(children.items.size(), 1);
    EXPECT_EQ(pathBytes(localPath(children.items[0].url)), folder + "/inn\xe9r/");
}

TEST_F(DirectoryFetcherTest, AVanishedFolderFailsAndABrokenEntryIsSkippedAndLogged)
{
    const DirectoryFetchResult gone = DirectoryFetcher::listDirectories(folderUrl("gone"));
    EXPECT_EQ(gone.status, DirectoryFetchResult::Status::failed);
    EXPECT_FALSE(gone.error.isEmpty());

    InjectingListingFileSystem fs;
    // Both settings name Photos alone, so the other two rows must come through untouched and
    // exactly one line be logged.
    fs.unknownType = {"Photos"};
    fs.failingStat = {"Photos"};
    const DirectoryFetchResult result = DirectoryFetcher::listDirectories(folderUrl("fav"), &fs);
    ASSERT_EQ(result.status, DirectoryFetchResult::Status::listed);
    QStringList names;
    for (const DirectoryItem& item : result.items)
        names << item.name;
    names.sort();
    EXPECT_EQ(names, (QStringList{"Notes", "Projects"}));
    const QStringList lines = CapturingSink::shared().take();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("Photos")) << lines[0].toStdString();
}

TEST_F(DirectoryFetcherTest, FetchListsAwayFromTheGuiThreadInsideTheBookmarksAccess)
{
    ScopedFakePlatform fakes;
    // Declared before the fetcher, which keeps a pointer to it, and so destroyed after it.
    InjectingListingFileSystem fs;
    DirectoryFetcher fetcher(&fs);

    // Waited for by polling: a blocking wait would let the waiting thread run the job itself.
    const auto await = [](QFuture<DirectoryFetchResult> future) {
        EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }));
        return future.result();
    };
    // No bookmark for the folder or a parent: nothing is listed.
    const DirectoryFetchResult denied = await(fetcher.fetch(folderUrl("fav")));
    EXPECT_EQ(denied.status, DirectoryFetchResult::Status::accessDenied);
    EXPECT_TRUE(fs.openedOn.isEmpty());

    Sandbox::shared().storeBookmark(folderUrl("fav"));
    // The bookmark is for the parent "fav", yet it has to open "fav/Projects" too.
    const DirectoryFetchResult listed = await(fetcher.fetch(folderUrl("fav/Projects")));
    EXPECT_EQ(listed.status, DirectoryFetchResult::Status::listed);
    ASSERT_EQ(listed.items.size(), 1);
    EXPECT_EQ(listed.items[0].name, "quill");
    ASSERT_FALSE(fs.openedOn.isEmpty());
    for (QThread* thread : fs.openedOn)
        EXPECT_NE(thread, QCoreApplication::instance()->thread());
    // One access in all, started on the bookmarked folder and not on the one listed; the refused
    // fetch started none. The zero below shows that it was ended again.
    EXPECT_EQ(fakes.bookmarks->started, QStringList{folderUrl("fav").toString()});
    EXPECT_EQ(fakes.bookmarks->openAccesses, 0);
}

} // namespace
