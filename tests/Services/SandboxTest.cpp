// The bookmark store: the lookup walk, the access results and the balance of start and stop.
#include "Services/Sandbox.h"
#include "Platform/DefaultsStore.h"
#include "Platform/LogStore.h"
#include "fakes/FakePlatform.h"

#include <QtConcurrent>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

// Gives each test a fake platform of its own and empty shared stores. Bookmarks sit in the shared
// defaults, so an entry left by another test could be met by the lookup walk and change its
// result.
class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sharedDefaults().clear();
        LogStore::shared().clear();
    }
    // Runs one access and answers the result's kind (and the message for Error).
    SandboxAccessResult accessOnce(const QUrl& url)
    {
        // The body writes to these locals by reference, which works because access() runs it
        // before returning. The counter shows that it runs exactly once, for an Error result as
        // well.
        SandboxAccessResult got;
        int calls = 0;
        Sandbox::shared().access(url, [&](const SandboxAccessResult& r) {
            got = r;
            ++calls;
        });
        EXPECT_EQ(calls, 1);
        // Every start has been matched by a stop by the time access() returns, or no start was
        // made.
        EXPECT_EQ(fakes.bookmarks->openAccesses, 0);
        return got;
    }
    ScopedFakePlatform fakes;
};

// The trailing slash is part of the key, so the same path without it is a different entry.
const QUrl kProjects("file:///home/u/Projects/");

TEST_F(SandboxTest, KeysAreTheFullyEncodedAbsoluteString)
{
    // The space appears as %20 in the key. A URL from a local path and one parsed from encoded
    // text therefore share one entry.
    EXPECT_EQ(Sandbox::key(QUrl::fromLocalFile("/home/u/My Docs/")), "bd_file:///home/u/My%20Docs/");
    Sandbox::shared().storeBookmark(QUrl("file:///home/u/My%20Docs/"));
    EXPECT_EQ(sharedDefaults().keys(), (QStringList{"bd_file:///home/u/My%20Docs/"}));
}

TEST_F(SandboxTest, TheRootIsNeverLookedUp)
{
    // A valid entry for the root is planted, so that a lookup would find it; the failures below
    // then show that it is not consulted.
    sharedDefaults().setValue("bd_file:///", QByteArray("bm:file:///"));
    for (const QUrl& url : {QUrl("file:///"), QUrl("file:"), QUrl()}) {
        const SandboxAccessResult r = accessOnce(url);
        EXPECT_FALSE(r.isSuccess());
        EXPECT_EQ(r.message, "Failed to access the resource");
    }
    EXPECT_FALSE(accessOnce(QUrl("file:///etc")).isSuccess()); // the parent "/" is not tried either
    // Counted over all four accesses: none of them got as far as resolving a bookmark.
    EXPECT_EQ(fakes.bookmarks->resolveCalls, 0);
}

TEST_F(SandboxTest, TheNearestEntryGoingUpDecidesAlone)
{
    Sandbox::shared().storeBookmark(kProjects);
    // A file two levels below reaches the folder's entry.
    EXPECT_TRUE(accessOnce(QUrl("file:///home/u/Projects/a/b.txt")).isSuccess());
    // Access is started on the folder that owns the bookmark, not on the file asked for.
    EXPECT_EQ(fakes.bookmarks->started, (QStringList{kProjects.toString()}));
    EXPECT_EQ(fakes.bookmarks->stopped, fakes.bookmarks->started);
    EXPECT_TRUE(accessOnce(kProjects).isSuccess());
    // Without its trailing "/" the folder misses its own key, and nothing above it has one.
    EXPECT_FALSE(accessOnce(QUrl("file:///home/u/Projects")).isSuccess());
    // For the path without a slash the walk misses its own key and goes up to /home/u/, which now
    // has an entry.
    Sandbox::shared().storeBookmark(QUrl("file:///home/u/"));
    EXPECT_TRUE(accessOnce(QUrl("file:///home/u/Projects")).isSuccess());
    EXPECT_EQ(fakes.bookmarks->started.last(), "file:///home/u/");
    // Both Projects/ and its parent have entries at this point, and the nearer one wins.
    EXPECT_EQ(Sandbox::shared().lookup(QUrl("file:///home/u/Projects/x")), kProjects);

    // A damaged own entry ends the walk even though the parent's entry is sound.
    sharedDefaults().setValue(Sandbox::key(kProjects), QByteArray("damaged"));
    EXPECT_FALSE(accessOnce(QUrl("file:///home/u/Projects/a.txt")).isSuccess());
    EXPECT_FALSE(Sandbox::shared().lookup(kProjects));
    // So does an entry whose folder is gone.
    sharedDefaults().setValue(Sandbox::key(kProjects), QByteArray("bm:") + kProjects.toString().toUtf8());
    // The entry was made sound again just above, so the failure that follows comes from the
    // missing folder and not from damaged data.
    fakes.bookmarks->goneUrls << kProjects.toString();
    EXPECT_FALSE(accessOnce(QUrl("file:///home/u/Projects/a.txt")).isSuccess());
}

TEST_F(SandboxTest, TheWalkFindsFoldersWhoseNamesAreEncodedInTheirKeys)
{
    // These names hold characters with a meaning of their own in a URL: # starts a fragment, ? a
    // query and % an escape. Unless encoded as in the key, for example 100% as 100%25, the walk
    // would miss the entry.
    for (const QString& name : {QStringLiteral("My Docs"), QStringLiteral("#1 ?x"), QStringLiteral("\u00fc\u20ac"),
                                QStringLiteral("100%"), QStringLiteral("a;b=c@d")}) {
        SCOPED_TRACE(name.toStdString());
        sharedDefaults().clear();
        const QUrl folder = QUrl::fromLocalFile("/home/u/" + name + "/");
        Sandbox::shared().storeBookmark(folder);
        // The name occurs again below the bookmarked folder and in the file, so the walk has to
        // get past encoded parts before it meets the entry.
        const QString file = "/home/u/" + name + "/" + name + "/f " + name;
        EXPECT_EQ(Sandbox::shared().lookup(QUrl::fromLocalFile(file)), folder);
        // lookupLocalPath() starts from a plain path and must give the same answers as lookup()
        // does for the matching URL.
        EXPECT_EQ(Sandbox::shared().lookupLocalPath(file), folder);
        EXPECT_EQ(Sandbox::shared().lookup(folder), folder);
        EXPECT_EQ(Sandbox::shared().lookupLocalPath("/home/u/" + name + "/"), folder);
        // Without its trailing slash the folder misses its own key in both forms of lookup.
        EXPECT_FALSE(Sandbox::shared().lookup(QUrl::fromLocalFile("/home/u/" + name)));
        EXPECT_FALSE(Sandbox::shared().lookupLocalPath("/home/u/" + name));
    }
    // A URL with a query keeps it on every candidate, so no folder's own key is met.
    Sandbox::shared().storeBookmark(kProjects);
    EXPECT_FALSE(Sandbox::shared().lookup(QUrl("file:///home/u/Projects/a/b.txt?x=1")));
    // The key carries the query but the stored data does not, and the answer is the URL the data
    // resolves to.
    sharedDefaults().setValue("bd_file:///home/u/Projects/a/?x=1", QByteArray("bm:file:///home/u/Projects/a/"));
    EXPECT_EQ(Sandbox::shared().lookup(QUrl("file:///home/u/Projects/a/b.txt?x=1")),
              QUrl("file:///home/u/Projects/a/"));
}

TEST_F(SandboxTest, AStaleBookmarkStillGrantsAccessAndIsKept)
{
    Sandbox::shared().storeBookmark(kProjects);
    // Read before the access, to show afterwards that a stale result does not cause the entry to
    // be rewritten.
    const auto before = sharedDefaults().dataValue(Sandbox::key(kProjects));
    fakes.bookmarks->staleUrls << kProjects.toString();
    EXPECT_TRUE(accessOnce(QUrl("file:///home/u/Projects/x")).isSuccess());
    EXPECT_EQ(sharedDefaults().dataValue(Sandbox::key(kProjects)), before);
}

TEST_F(SandboxTest, ADeniedStartGivesErrorWithoutStop)
{
    Sandbox::shared().storeBookmark(kProjects);
    fakes.bookmarks->denyAccess << kProjects.toString();
    EXPECT_FALSE(accessOnce(kProjects).isSuccess());
    // A stop may only follow a start that succeeded; here the entry resolves but the start is
    // refused.
    EXPECT_TRUE(fakes.bookmarks->stopped.isEmpty());
}

TEST_F(SandboxTest, AFailingBodyIsDroppedSynchronouslyAndPassedOnAsynchronously)
{
    Sandbox::shared().storeBookmark(kProjects);
    // The same throwing body goes to both calls: access() swallows the exception, accessAsync()
    // lets it reach the caller.
    const auto failing = [](const SandboxAccessResult&) { throw std::runtime_error("body failed"); };
    EXPECT_NO_THROW(Sandbox::shared().access(kProjects, failing));
    EXPECT_EQ(fakes.bookmarks->openAccesses, 0);
    EXPECT_THROW(Sandbox::shared().accessAsync(kProjects, failing), std::runtime_error);
    EXPECT_EQ(fakes.bookmarks->openAccesses, 0);
    // One stop per call, so the access is closed even while the exception is on its way out.
    EXPECT_EQ(fakes.bookmarks->stopped.size(), 2);
    // After an Error result too.
    EXPECT_THROW(Sandbox::shared().accessAsync(QUrl("file:///elsewhere/x"), failing), std::runtime_error);
    // Nothing is stored for this path, so the body gets an Error result; its exception is treated
    // just as after a success.
    EXPECT_NO_THROW(Sandbox::shared().access(QUrl("file:///elsewhere/x"), failing));
}

TEST_F(SandboxTest, StoringReplacesAnEntryAndReportsAFailureToTheLogger)
{
    // Planted so that the store below has to overwrite an existing value.
    sharedDefaults().setValue(Sandbox::key(kProjects), QByteArray("old"));
    Sandbox::shared().storeBookmark(kProjects);
    EXPECT_EQ(sharedDefaults().dataValue(Sandbox::key(kProjects)), QByteArray("bm:file:///home/u/Projects/"));

    const QUrl other("file:///mnt/gone/");
    fakes.bookmarks->failCreate << other.toString();
    Sandbox::shared().storeBookmark(other);
    // A failed creation leaves no entry behind. An unusable one would end the walk and hide a
    // sound bookmark further up.
    EXPECT_FALSE(sharedDefaults().contains(Sandbox::key(other)));
    bool logged = false;
    for (const auto& e : LogStore::shared().entries())
        logged |= e.category == "Logger" && e.message == "Could not store the bookmark: cannot record";
    // SetUp emptied the log store, so the matching message comes from this test. It ends with the
    // reason given by the provider.
    EXPECT_TRUE(logged);
}

// A provider safe to use from several threads at once, counting open accesses.
class CountingProvider : public BookmarkProvider {
public:
    // The data is the folder's URL in UTF-8 without the bm: prefix of the other fake, and
    // resolve() turns it straight back into the URL.
    std::optional<QByteArray> create(const QUrl& folder, QString*) override { return folder.toString().toUtf8(); }
    BookmarkResolution resolve(const QByteArray& data) override
    {
        return {true, QUrl(QString::fromUtf8(data)), false, {}};
    }
    bool startAccess(const QUrl&) override
    {
        const int now = ++open;
        int seen = peak.load();
        // Raises peak without a lock. A failed exchange reloads seen, so the loop ends once this
        // thread has written its value or another has stored one at least as high: with now 3 and
        // a peak already at 5, nothing is written.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {}
        ++starts;
        return true;
    }
    void stopAccess(const QUrl&) override
    {
        // Undoes the increment made in startAccess(), so open returns to zero only if starts and
        // stops pair up.
        --open;
        ++stops;
    }
    std::atomic<int> open{0}, peak{0}, starts{0}, stops{0};
};

TEST_F(SandboxTest, AccessesFromManyThreadsStayBalanced)
{
    auto provider = std::make_shared<CountingProvider>();
    // Has to come before the bookmark is stored, because each provider reads its own data format.
    // From here on the fixture's fake no longer sees the accesses, so the checks read this
    // provider.
    platform().bookmarks = provider;
    Sandbox::shared().storeBookmark(kProjects);
    std::atomic<int> successes{0};
    QList<QFuture<void>> work;
    // Each task copies t, because the loop variable moves on while the task runs; the rest is
    // captured by reference and outlives the tasks thanks to the wait below.
    for (int t = 0; t < 8; ++t)
        work << QtConcurrent::run([&, t] {
            for (int i = 0; i < 200; ++i) {
                const QUrl file(QStringLiteral("file:///home/u/Projects/d%1/f%2").arg(t).arg(i));
                // The result counts as 0 or 1; the body runs on the worker threads, so the sum has
                // to be atomic.
                Sandbox::shared().access(file, [&](const SandboxAccessResult& r) { successes += r.isSuccess(); });
                // Four stores per task, at i = 0, 50, 100 and 150, mix writes to the defaults with
                // the lookups. The folders lie outside Projects, so they do not change what the
                // walk finds.
                if (i % 50 == 0)
                    Sandbox::shared().storeBookmark(QUrl(QStringLiteral("file:///home/u/Other%1/").arg(t)));
            }
        });
    // The totals are final only after every task has ended.
    for (auto& f : work)
        f.waitForFinished();
    // 8 tasks with 200 accesses each, all reaching the one Projects entry from two levels below.
    EXPECT_EQ(successes.load(), 1600);
    EXPECT_EQ(provider->open.load(), 0);
    EXPECT_EQ(provider->starts.load(), provider->stops.load());
}

} // namespace
