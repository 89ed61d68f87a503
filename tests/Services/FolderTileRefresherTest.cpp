#include "Root/AppStateFixture.h"

#include "Services/FolderTileRefresher.h"

#include <QDir>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

class FolderRefreshTest : public AppStateTest {
protected:
    void SetUp() override
    {
        AppStateTest::SetUp();
        ASSERT_TRUE(temp.isValid());
        folder = temp.filePath("Favourites");
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    // Loads set 1 holding one folder tile for `url` and waits for the refresh that the load starts.
    FolderTilePtr loadFolderTile(const QUrl& url)
    {
        SetBuilder set;
        set.folder(url);
        set.store(1);
        state->setStartBackgroundUpdate(true);
        QSignalSpy done(state->folderTileRefresher(), &FolderTileRefresher::refreshFinished);
        state->loadSet(1);
        EXPECT_TRUE(done.wait(5000));
        settle();
        return state->dataModel()->folderTiles().value(0);
    }

    QTemporaryDir temp;
    QString folder;
};

} // namespace

TEST_F(FolderRefreshTest, ADeletedFolderTurnsUnreachableWithinOneTick)
{
    Sandbox::shared().storeBookmark(folderUrl(folder));
    const FolderTilePtr record = loadFolderTile(folderUrl(folder));
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->isReachable());

    state->startUpdateTimer(0.05);
    QSignalSpy finished(state->folderTileRefresher(), &FolderTileRefresher::refreshFinished);
    ASSERT_TRUE(finished.wait(5000)); // the refresh the timer's start runs at once
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_TRUE(waitUntil([&] { return !record->isReachable(); }, 2000));
}

TEST_F(FolderRefreshTest, AnUnchangedSetNotifiesNobody)
{
    Sandbox::shared().storeBookmark(folderUrl(folder));
    const FolderTilePtr record = loadFolderTile(folderUrl(folder));
    ASSERT_TRUE(record);
    QSignalSpy reachable(record.data(), &FolderTile::isReachableChanged);
    QSignalSpy image(record.data(), &FolderTile::imageChanged);
    QSignalSpy done(state->folderTileRefresher(), &FolderTileRefresher::refreshFinished);
    state->refreshFolderTilesInBackground();
    ASSERT_TRUE(done.wait(5000));
    settle();
    EXPECT_EQ(reachable.count(), 0);
    EXPECT_EQ(image.count(), 0);
}

TEST_F(FolderRefreshTest, ReachabilityIsTestedInsideTheNearestBookmarksScope)
{
    const QUrl own = folderUrl(folder);
    const QUrl parent = folderUrl(temp.path());
    struct Case {
        const char* name;
        QUrl url;
        std::function<void()> seed;
        QStringList expectedScopes;
        bool expectedReachable;
    };
    const QUrl missing = folderUrl(folder + "/gone");
    const Case cases[] = {
        {"own bookmark", own, [&] { Sandbox::shared().storeBookmark(own); }, {own.toString()}, true},
        {"parent's bookmark", own, [&] { Sandbox::shared().storeBookmark(parent); }, {parent.toString()}, true},
        {"own bookmark no longer resolves: the walk ends there",
         own,
         [&] {
             Sandbox::shared().storeBookmark(parent);
             sharedDefaults().setValue(Sandbox::key(own), QByteArray("unreadable"));
         },
         {},
         true},
        {"no bookmark at all", own, [] {}, {}, true},
        {"missing folder below a bookmark",
         missing,
         [&] { Sandbox::shared().storeBookmark(own); },
         {own.toString()},
         false},
    };
    for (const Case& c : cases) {
        sharedDefaults().clear();
        fakes.bookmarks->started.clear();
        c.seed();
        EXPECT_EQ(folderIsReachable(c.url), c.expectedReachable) << c.name;
        EXPECT_EQ(fakes.bookmarks->started, c.expectedScopes) << c.name;
        EXPECT_EQ(fakes.bookmarks->openAccesses, 0) << c.name;
    }
}

TEST_F(FolderRefreshTest, TheRootLooksUpNoBookmark)
{
    const int before = fakes.bookmarks->resolveCalls;
    sharedDefaults().setValue(Sandbox::key(QUrl("file:///")), QByteArray("bm:file:///"));
    EXPECT_TRUE(folderIsReachable(QUrl("file:///")));
    EXPECT_EQ(fakes.bookmarks->resolveCalls, before);
}

namespace {

// Holds every resolution until the test lets it go, as a folder on a hung mount would.
class BlockingBookmarks : public FakeBookmarkProvider {
public:
    BookmarkResolution resolve(const QByteArray& data) override
    {
        entered.release();
        gate.acquire();
        return FakeBookmarkProvider::resolve(data);
    }
    QSemaphore entered, gate;
};

} // namespace

TEST_F(FolderRefreshTest, ABusyRefreshIsNotJoinedByAnotherAndResultsSkipRecordsThatWent)
{
    auto blocking = std::make_shared<BlockingBookmarks>();
    platform().bookmarks = blocking;
    Sandbox::shared().storeBookmark(folderUrl(folder));
    SetBuilder set;
    set.folder(folderUrl(folder));
    set.store(1);
    state->loadSet(1);
    QSignalSpy finished(state->folderTileRefresher(), &FolderTileRefresher::refreshFinished);

    EXPECT_TRUE(state->folderTileRefresher()->refresh(state->dataModel()->folderTiles()));
    ASSERT_TRUE(blocking->entered.tryAcquire(1, 5000));
    // Ticks while the first refresh hangs start nothing new.
    EXPECT_FALSE(state->folderTileRefresher()->refresh(state->dataModel()->folderTiles()));
    EXPECT_FALSE(state->folderTileRefresher()->refresh(state->dataModel()->folderTiles()));
    // The set changes under the running refresh: its record goes away.
    QPointer<FolderTile> old = state->dataModel()->folderTiles().value(0).data();
    state->loadSet(2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());

    blocking->gate.release(10);
    ASSERT_TRUE(waitUntil([&] { return finished.count() >= 2; }));
    settle();
    // One follow-up ran (for set 2, which has no folder tiles): nothing more was resolved.
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(blocking->resolveCalls, 1);
}

namespace {

// Holds every resolution of one folder's bookmark until the test lets it go, as a hung mount would; the others pass.
class StuckMountBookmarks : public FakeBookmarkProvider {
public:
    BookmarkResolution resolve(const QByteArray& data) override
    {
        if (data == stuck) {
            entered.release();
            gate.acquire();
        }
        return FakeBookmarkProvider::resolve(data);
    }
    QByteArray stuck;
    QSemaphore entered, gate;
};

} // namespace

TEST_F(FolderRefreshTest, ARefreshStuckPastItsBoundIsAbandonedAndTheOtherFoldersGoOn)
{
    auto bookmarks = std::make_shared<StuckMountBookmarks>();
    platform().bookmarks = bookmarks;
    const QString other = temp.filePath("Other");
    ASSERT_TRUE(QDir().mkpath(other));
    const QUrl stuckUrl = folderUrl(folder), otherUrl = folderUrl(other);
    Sandbox::shared().storeBookmark(stuckUrl);
    Sandbox::shared().storeBookmark(otherUrl);
    bookmarks->stuck = QByteArray("bm:") + stuckUrl.toString().toUtf8();
    SetBuilder set;
    set.folder(stuckUrl);
    set.folder(otherUrl, 1, 0);
    set.store(1);
    state->loadSet(1);
    const FolderTilePtr stuckRecord = state->dataModel()->folderTiles().value(0);
    const FolderTilePtr otherRecord = state->dataModel()->folderTiles().value(1);

    FolderTileRefresher* refresher = state->folderTileRefresher();
    auto now = std::chrono::steady_clock::time_point{};
    refresher->setClock([&now] { return now; });
    refresher->setAbandonAfter(std::chrono::seconds(30));
    QSignalSpy finished(refresher, &FolderTileRefresher::refreshFinished);

    // The first folder hangs: within the bound a tick waits for the refresh, after it the refresh is given up.
    ASSERT_TRUE(refresher->refresh(state->dataModel()->folderTiles()));
    ASSERT_TRUE(bookmarks->entered.tryAcquire(1, 5000));
    now += std::chrono::seconds(29);
    EXPECT_FALSE(refresher->refresh(state->dataModel()->folderTiles()));
    now += std::chrono::seconds(1);
    EXPECT_TRUE(refresher->refresh(state->dataModel()->folderTiles()));

    // The new refresh passes over the folder still in check and ends with the other one done.
    ASSERT_TRUE(finished.wait(5000));
    settle();
    EXPECT_TRUE(otherRecord->isReachable());
    EXPECT_FALSE(stuckRecord->isReachable());
    EXPECT_TRUE(refresher->isProbing(stuckUrl));
    EXPECT_FALSE(refresher->isRunning());

    // The hung check comes back late: what it found is dropped, and the abandoned refresh never ends.
    bookmarks->gate.release();
    ASSERT_TRUE(waitUntil([&] { return !refresher->isProbing(stuckUrl); }));
    settle();
    EXPECT_FALSE(stuckRecord->isReachable());
    EXPECT_EQ(finished.count(), 1);

    // With the mount back, the next tick checks the folder again.
    bookmarks->stuck.clear();
    ASSERT_TRUE(refresher->refresh(state->dataModel()->folderTiles()));
    ASSERT_TRUE(finished.wait(5000));
    settle();
    EXPECT_TRUE(stuckRecord->isReachable());
}
