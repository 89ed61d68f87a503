// The Linux bookmark layer on real folders: path and identity recorded, gone and replaced folders told apart.
#include "Platform/Linux/LinuxBookmarks.h"
#include "Platform/DefaultsStore.h"
#include "Services/Sandbox.h"
#include "fakes/FakePlatform.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// One record, `data`, is made at the start and then resolved against three states of the same
// path: the original folder, another folder put there, and nothing at all. Making it again on the
// way would record the new folder and hide the difference.
TEST(LinuxBookmarks, ResolvesAFolderAndTellsGoneFromReplaced)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString path = root.filePath("Docs");
    ASSERT_TRUE(QDir().mkpath(path));
    LinuxBookmarks bookmarks;
    // The URL comparisons below are exact, so the slash that marks a folder has to survive the
    // round trip through the record.
    const QUrl folder = QUrl::fromLocalFile(path + "/");

    QString error;
    const auto data = bookmarks.create(folder, &error);
    ASSERT_TRUE(data) << error.toStdString();
    BookmarkResolution r = bookmarks.resolve(*data);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.stale);
    EXPECT_EQ(r.url, folder);
    EXPECT_TRUE(bookmarks.startAccess(r.url));
    bookmarks.stopAccess(r.url);
    QFile plain(root.filePath("plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_TRUE(bookmarks.startAccess(QUrl::fromLocalFile(plain.fileName()))); // a file that cannot be run
    // Resolving and starting in one step answers as the two steps do.
    EXPECT_EQ(bookmarks.resolveAndStartAccess(*data), std::optional<QUrl>(folder));
    // A file's URL has no closing slash and must come back without one, unlike the folder's.
    const auto fileData = bookmarks.create(QUrl::fromLocalFile(plain.fileName()), &error);
    ASSERT_TRUE(fileData);
    EXPECT_EQ(bookmarks.resolveAndStartAccess(*fileData), std::optional<QUrl>(QUrl::fromLocalFile(plain.fileName())));
    EXPECT_FALSE(bookmarks.resolveAndStartAccess("garbage"));

    // Another folder at the same path: resolves, stale.
    // (made while the first still exists, so its inode differs)
    ASSERT_TRUE(QDir().mkpath(root.filePath("spare")));
    ASSERT_TRUE(QDir(path).removeRecursively());
    // A rename keeps the inode, so the path now leads to a folder whose inode is not the recorded
    // one; the path alone would still match.
    ASSERT_TRUE(QDir().rename(root.filePath("spare"), path));
    r = bookmarks.resolve(*data);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.stale);

    // Gone: resolving and starting fail.
    ASSERT_TRUE(QDir(path).removeRecursively());
    // `r` still holds the stale but successful answer from above, so it has to be fetched again
    // from the same record.
    r = bookmarks.resolve(*data);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(bookmarks.startAccess(folder));
    EXPECT_FALSE(bookmarks.resolveAndStartAccess(*data));
}

// A folder named in Latin-1 ("caf\xe9", not UTF-8) is recorded and reached by its bytes; a UTF-8 one is recorded as
// it always was.
TEST(LinuxBookmarks, AFolderWhoseNameIsNotUtf8IsRecordedByItsBytes)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The path is put together as bytes and handed to mkdir(2) as it is: a lone 0xE9 byte is not
    // valid UTF-8 and could be altered on its way through a QString.
    const QByteArray path = QFile::encodeName(root.path()) + "/caf\xe9";
    ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
    // Slashes are left out of the encoding so that the path keeps its parts; the odd byte becomes
    // %E9, which gives a URL ending in "/caf%E9/".
    const QUrl folder = QUrl::fromEncoded("file://" + path.toPercentEncoding("/") + "/");
    LinuxBookmarks bookmarks;
    QString error;
    const auto data = bookmarks.create(folder, &error);
    ASSERT_TRUE(data) << error.toStdString();
    const BookmarkResolution r = bookmarks.resolve(*data);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(r.stale);
    // Compared in the encoded form, where the byte is spelled out as %E9 on both sides.
    EXPECT_EQ(r.url.toString(QUrl::FullyEncoded), folder.toString(QUrl::FullyEncoded));
    EXPECT_TRUE(bookmarks.startAccess(folder));
    EXPECT_EQ(bookmarks.resolveAndStartAccess(*data), std::optional<QUrl>(folder));

    // The counter-example: C3 A9 is the valid UTF-8 form of one accented letter, so the path can
    // be recorded as text and the record needs no "url" entry.
    const QString docs = root.filePath(QString::fromUtf8("Caf\xc3\xa9"));
    ASSERT_TRUE(QDir().mkpath(docs));
    const auto plain = bookmarks.create(QUrl::fromLocalFile(docs + "/"), &error);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->contains("\"url\"")) << plain->constData();
}

TEST(LinuxBookmarks, RefusesWhatItCannotRecordOrRead)
{
    LinuxBookmarks bookmarks;
    QString error;
    EXPECT_FALSE(bookmarks.create(QUrl("https://example.org/x/"), &error));
    EXPECT_FALSE(bookmarks.create(QUrl::fromLocalFile("/no/such/folder/"), &error));
    EXPECT_FALSE(error.isEmpty());
    // From worst to nearly right: nothing, no JSON, JSON with only a path, and a record with kind,
    // version, device and inode whose path, "tmp", is not absolute.
    for (const QByteArray& bad : {QByteArray(), QByteArray("garbage"), QByteArray("{\"path\":\"/tmp\"}"),
                                  QByteArray("{\"kind\":\"quillmarsh.bookmark\",\"version\":1,\"path\":\"tmp\","
                                             "\"device\":\"1\",\"inode\":\"2\"}")})
        EXPECT_FALSE(bookmarks.resolve(bad).ok) << bad.constData();
}

TEST(LinuxBookmarks, ServeTheBookmarkStoreEndToEnd)
{
    ScopedFakePlatform fakes;
    // Set after the fakes are built, so that this assignment is the one that stands and the store
    // below works on real folders.
    platform().bookmarks = std::make_shared<LinuxBookmarks>();
    // Starts from empty shared defaults, so that nothing left there by an earlier test decides the
    // outcome.
    sharedDefaults().clear();
    QTemporaryDir root;
    const QString path = root.filePath("My Docs");
    ASSERT_TRUE(QDir().mkpath(path + "/sub"));
    // Only the parent folder is bookmarked. Access is then asked for a file two levels below,
    // which is not created, so the parent's bookmark has to answer for it.
    Sandbox::shared().storeBookmark(QUrl::fromLocalFile(path + "/"));
    bool success = false;
    Sandbox::shared().access(QUrl::fromLocalFile(path + "/sub/file.txt"),
                             [&](const SandboxAccessResult& r) { success = r.isSuccess(); });
    EXPECT_TRUE(success);
    ASSERT_TRUE(QDir(path).removeRecursively());
    // `success` is still true from the first call. The check below therefore passes only if the
    // callback runs again, before access() returns, and reports a failure.
    Sandbox::shared().access(QUrl::fromLocalFile(path + "/sub/file.txt"),
                             [&](const SandboxAccessResult& r) { success = r.isSuccess(); });
    EXPECT_FALSE(success);
}

} // namespace
