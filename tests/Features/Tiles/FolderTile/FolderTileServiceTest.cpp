/*
 * Drives the folder tile's service with real files in a temporary directory and a mostly fake
 * platform. A drop needs a stored bookmark for the tile's folder or a parent of it; it then starts
 * a transfer worker tied to the tile's record, and the outcome arrives later as a toggled flag on
 * that record, which signal spies count. Closing the menu and hiding the action panel are queued,
 * so tests run the event loop before they look. The menu root, the log, the settings and the
 * sandbox are shared objects, which is why tests clear or reset what they touch.
 */
#include "Features/Tiles/FolderTile/FolderTileService.h"
#include "Features/ActionPanel/ActionPanelManager.h"
#include "Features/SubfolderMenu/DirectoryFetcher.h"
#include "Features/SubfolderMenu/DirectoryMenuRoot.h"
#include "Model/Settings.h"
#include "Model/Urls.h"
#include "Platform/Linux/LinuxBookmarks.h"
#include "Platform/LogStore.h"
#include "Root/AppState.h"
#include "Services/Sandbox.h"
#include "Transfer/TransferWorker.h"
#include "fakes/FakeDirectoryMenu.h"
#include "fakes/FakePlatform.h"
#include "support/LogLines.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FolderTileServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.setStartBackgroundUpdate(false);
        // mkpath creates missing parents too, so the single entry fav/Sub/Deeper gives three
        // nested folders.
        for (const char* d : {"fav/Sub/Deeper", "out"})
            ASSERT_TRUE(QDir().mkpath(path(d)));
        record = FolderTilePtr::create(QUuid::createUuid(), QUuid::createUuid(), folderUrl("fav"));
        // The hooks stand between the service and the rest of the application: hiding the panel
        // just counts, and menus get their listings from the fake world. Both capture the fixture,
        // so a service made with them must not be used after it.
        hooks.hideActionPanel = [this] { ++hides; };
        hooks.menuEnvironment = [this] { return world.env; };
        Settings::defaultAction.write(SettingDefaultAction::move);
    }
    // Runs while state and world still exist, since the fixture's members are destroyed only after
    // it. The menu has to be closed and let go of here because its root outlives the fixture, and
    // removing the key keeps the written default action from reaching the next test.
    void TearDown() override
    {
        closeDirectoryMenu();
        releaseDirectoryMenu();
        sharedDefaults().remove(Settings::defaultAction.name());
    }

    QString path(const QString& rel) const { return dir.path() + QLatin1Char('/') + rel; }
    // The trailing slash marks a folder. The record, the stored bookmarks and the fake's lists of
    // gone and denied URLs are all filled in this form, so that they match as strings.
    QUrl folderUrl(const QString& rel) const { return QUrl::fromLocalFile(path(rel) + QLatin1Char('/')); }
    // Writes beside fav, not into it, so a file in fav can only have come from a transfer. The
    // QFile closes as it leaves scope, which puts the content on disk before the caller drops the
    // file.
    QUrl file(const QString& name, const QByteArray& content = "data")
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return QUrl::fromLocalFile(path(name));
    }
    // Gives a new service for each call, often a temporary that is gone at the end of the
    // statement. What follows a drop, such as the queued hide or the flash after the transfer,
    // therefore has to work without the service object.
    FolderTileService service() { return FolderTileService(record, &state, hooks); }
    // Lets queued work (the close-and-hide step, the end of transfers) run.
    void settle()
    {
        // Several passes, because an event handled in one can queue another. The rounds are
        // limited and wait for nothing, which suits checks that something did not happen; where a
        // result must arrive, the tests use waitUntil.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    // Declared first, so it is built before the other members and destroyed after them: the fake
    // platform is in place for the whole life of the state and the menu world.
    ScopedFakePlatform fakes;
    QTemporaryDir dir;
    AppState state;
    FolderTilePtr record;
    FakeMenuWorld world;
    FolderTileService::Environment hooks;
    int hides = 0;
};

// The setting names the operation, Alt swaps it, and a source that does not allow moving turns a
// move into a copy. With the setting copy and Alt held the result is move, but the last row has
// the same keys with moveAllowed false and gets copy.
TEST_F(FolderTileServiceTest, OperationByTheSettingAndAltAndWhatTheSourceAllows)
{
    struct Case {
        SettingDefaultAction setting;
        bool alt;
        bool moveAllowed;
        DragOperation expected;
    };
    for (const Case& c : {Case{SettingDefaultAction::move, false, true, DragOperation::move},
                          Case{SettingDefaultAction::move, true, true, DragOperation::copy},
                          Case{SettingDefaultAction::copy, false, true, DragOperation::copy},
                          Case{SettingDefaultAction::copy, true, true, DragOperation::move},
                          Case{SettingDefaultAction::move, false, false, DragOperation::copy},
                          Case{SettingDefaultAction::copy, true, false, DragOperation::copy}}) {
        Settings::defaultAction.write(c.setting);
        EXPECT_EQ(service().dragOperation(c.alt, c.moveAllowed), c.expected);
    }
}

// A source that allows only copying (a GTK program offering XdndActionCopy alone) keeps its file, whatever the
// setting and Alt say: the drop copies, as the hover said it would.
TEST_F(FolderTileServiceTest, ADropFromASourceThatAllowsOnlyCopyingCopies)
{
    Sandbox::shared().storeBookmark(folderUrl("fav"));
    QSignalSpy success(record.data(), &FolderTile::flashSuccessChanged);
    const QUrl source = file("kept.txt", "original");
    QMimeData mime;
    mime.setUrls({source});
    // Offers CopyAction alone, and the function given to read reports no modifier keys. So the
    // setting alone would choose a move, and only the source's offer can make it a copy.
    QDropEvent event(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    const DropPayload payload = DropPayload::read(DragOffer::of(&event), [] { return Qt::KeyboardModifiers(); });
    EXPECT_EQ(service().dragOperation(payload.altHeld, payload.moveAllowed), DragOperation::copy);
    ASSERT_TRUE(service().dropFiles(payload));
    // The files are looked at after the success flash, when the transfer has ended. Checked
    // earlier, the source could still be there merely because a move had not finished.
    ASSERT_TRUE(waitUntil([&] { return success.size() == 1; }));
    EXPECT_TRUE(QFile::exists(path("fav/kept.txt")));
    EXPECT_TRUE(QFile::exists(path("kept.txt"))) << "the setting says move, but the source allows only a copy";
}

TEST_F(FolderTileServiceTest, AFolderThatCannotBeReachedRefusesTheDropVisiblyAndTransfersNothing)
{
    const QUrl report = file("report.txt");
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString why;
    };
    // The cases run in this order on one fixture and build on each other. The second stores
    // bookmarks for the parent and for fav; the third relies on them and empties goneUrls first,
    // so that the bookmark resolves again and the refusal comes from the denied access.
    const QList<Case> cases = {
        {"no bookmark", [] {}, QStringLiteral("no access to it is stored")},
        {"own bookmark no longer resolves, parent's would",
         [&] {
             // With both bookmarks stored, the folder's own one decides: when it fails, the drop
             // is refused and the parent's is not used in its place.
             Sandbox::shared().storeBookmark(QUrl::fromLocalFile(dir.path() + QLatin1Char('/')));
             fakes.bookmarks->goneUrls << folderUrl("fav").toString();
             Sandbox::shared().storeBookmark(folderUrl("fav"));
         },
         QStringLiteral("folder is gone")},
        {"access refused",
         [&] {
             fakes.bookmarks->goneUrls.clear();
             fakes.bookmarks->denyAccess << folderUrl("fav").toString();
         },
         QStringLiteral("access to it was refused")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log keeps the previous case's warning, and the check further down wants exactly one.
        // The spies need no reset, as each pass makes new ones.
        LogStore::shared().clear();
        c.arrange();
        QSignalSpy failure(record.data(), &FolderTile::flashFailChanged);
        QSignalSpy success(record.data(), &FolderTile::flashSuccessChanged);
        EXPECT_FALSE(service().dropFiles(DropPayload{{report.toLocalFile()}, false}));
        // The queue has to run before hides is read, or a count of 0 would prove nothing. A
        // refused drop leaves the panel up, unlike an empty drop on a folder that can be reached,
        // after which hides is 1.
        settle();
        EXPECT_TRUE(state.transferJobs()->transferWorkers().isEmpty());
        EXPECT_EQ(hides, 0);
        EXPECT_EQ(failure.count(), 1);
        EXPECT_EQ(success.count(), 0);
        QStringList warnings;
        for (const LogStore::Entry& e : LogStore::shared().entries())
            if (e.level == QLatin1String("Warning"))
                warnings.append(e.message);
        ASSERT_EQ(warnings.size(), 1);
        // The two-argument form of arg fills both places in one step, so a percent sign in the
        // path cannot be taken for a marker. startsWith leaves open what may follow the sentence.
        EXPECT_TRUE(warnings.first().startsWith(
            QStringLiteral("The files dropped on the tile of %1 were refused: the folder cannot be reached (%2).")
                .arg(path("fav/"), c.why)))
            << qPrintable(warnings.first());
    }
    EXPECT_TRUE(QFile::exists(path("report.txt")));
    // A tile on "/" looks up no bookmark: a drop hands nothing over, a tap still shows the folder.
    FolderTileService root(FolderTilePtr::create(QUuid::createUuid(), QUuid::createUuid(), QUrl("file:///")), &state,
                           hooks);
    EXPECT_FALSE(root.dropFiles(DropPayload{{report.toLocalFile()}, false}));
    root.tap();
    // The list holds exactly one entry, so it is the tap that showed the folder and not the
    // refused drop before it.
    EXPECT_EQ(fakes.fileManager->shown, QList<QUrl>{QUrl("file:///")});
}

TEST_F(FolderTileServiceTest, AFolderRenamedSinceItWasChosenIsNamedInTheWarningWithTheSystemsReason)
{
    // Replaces the fake before a bookmark is stored, so that the same implementation both creates
    // and resolves it. The reason in the warning is then the system's own text and not one of the
    // fake's phrases.
    platform().bookmarks = std::make_shared<LinuxBookmarks>();
    Sandbox::shared().storeBookmark(folderUrl("fav"));
    // The rename comes after the bookmark is stored. The folder still exists, but nothing is left
    // at the path in the record, and that old path is the one the warning has to name.
    ASSERT_TRUE(QDir().rename(path("fav"), path("renamed")));
    LogStore::shared().clear();
    QSignalSpy failure(record.data(), &FolderTile::flashFailChanged);
    EXPECT_FALSE(service().dropFiles(DropPayload{{file("a.txt").toLocalFile()}, false}));
    EXPECT_EQ(failure.count(), 1);
    EXPECT_TRUE(logHas(QStringLiteral("The files dropped on the tile of %1 were refused: the folder cannot be "
                                      "reached (No such file or directory).")
                           .arg(path("fav/"))))
        << qPrintable(logMessages().join('\n'));
}

TEST_F(FolderTileServiceTest, AParentsBookmarkDeliversIntoTheTilesOwnFolderAndNewestJobsComeFirst)
{
    Sandbox::shared().storeBookmark(QUrl::fromLocalFile(dir.path() + QLatin1Char('/')));
    const QUrl a = file("a.txt"), b = file("b.txt");
    EXPECT_TRUE(service().dropFiles(DropPayload{{a.toLocalFile()}, true}));  // Alt with the setting move: a copy
    EXPECT_TRUE(service().dropFiles(DropPayload{{b.toLocalFile()}, false})); // a move
    ASSERT_EQ(state.transferJobs()->transferWorkers().size(), 2);
    TransferWorker* second = state.transferJobs()->transferWorkers().at(0);
    TransferWorker* first = state.transferJobs()->transferWorkers().at(1);
    // The map leads from a worker's id to the id of the record it was started for. Both drops used
    // the same record, so both workers lead to the same tile.
    EXPECT_EQ(state.transferJobs()->transferWorkerSources().value(first->id()), record->id());
    EXPECT_EQ(state.transferJobs()->transferWorkerSources().value(second->id()), record->id());
    // The new files are awaited first and the removal of b.txt after that, because a move can show
    // its target before its source is gone. a.txt was dropped with Alt and has to stay.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path("fav/a.txt")) && QFile::exists(path("fav/b.txt")); }));
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(path("b.txt")); }));
    EXPECT_TRUE(QFile::exists(path("a.txt")));
}

TEST_F(FolderTileServiceTest, EachResultFlashesOnce)
{
    Sandbox::shared().storeBookmark(folderUrl("fav"));
    QSignalSpy success(record.data(), &FolderTile::flashSuccessChanged);
    QSignalSpy failure(record.data(), &FolderTile::flashFailChanged);
    EXPECT_TRUE(service().dropFiles(DropPayload{{file("one.txt").toLocalFile()}, true}));
    EXPECT_TRUE(service().dropFiles(DropPayload{{file("two.txt").toLocalFile()}, true}));
    ASSERT_TRUE(waitUntil([&] { return success.size() == 2; }));
    EXPECT_EQ(record->flashSuccess(), false); // toggled twice: back where it was, yet flashed twice

    // A source that vanished before the job ran: the job does not end with Done, and the tile flashes red once.
    EXPECT_TRUE(service().dropFiles(DropPayload{{path("vanished.txt")}, true}));
    // dropFiles returned true although the file does not exist: its result says that the files
    // were handed over, not that they arrived. The missing file shows only here, once the job has
    // run.
    ASSERT_TRUE(waitUntil([&] { return failure.size() == 1; }));
    settle();
    EXPECT_EQ(success.size(), 2);
}

TEST_F(FolderTileServiceTest, EveryDropClosesTheMenuAndHidesTheActionPanelEvenWithoutFiles)
{
    Sandbox::shared().storeBookmark(folderUrl("fav"));
    // The menu does not appear with this call. It first asks the fake world for a listing, and
    // only the answer to request 0, with one folder in it, lets it open.
    DirectoryMenuRoot::shared().open(folderUrl("fav"), QRectF(0, 0, 36, 36), nullptr, {}, {}, world.env);
    world.answer(0, FakeMenuWorld::listed({FakeMenuWorld::item("Sub", true)}));
    ASSERT_TRUE(waitUntil([] { return DirectoryMenuRoot::shared().menu() != nullptr; }));
    // A QPointer becomes null when the menu is deleted, so the later check holds both for a menu
    // already gone and for one still closing.
    QPointer<DirectoryMenu> menu = DirectoryMenuRoot::shared().menu();

    EXPECT_FALSE(service().dropFiles(DropPayload{{}, false})); // nothing to hand over
    EXPECT_TRUE(state.transferJobs()->transferWorkers().isEmpty());
    EXPECT_EQ(hides, 0) << "queued, not done inside the drop";
    settle();
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(menu.isNull() || menu->isClosing());
    EXPECT_EQ(DirectoryMenuRoot::shared().menu(), nullptr);
}

TEST_F(FolderTileServiceTest, WithTheRealHooksADropHidesTheActionPanelWhoseHideClosesTheMenu)
{
    ActionPanelManager& manager = ActionPanelManager::shared();
    // The manager is shared and outlives this fixture, so the last line of the test takes the
    // state away from it again. Left in place, the pointer would dangle once the fixture is
    // destroyed.
    manager.setAppState(&state);
    state.actionPanelState()->setPanelWindowVisible(true);
    Sandbox::shared().storeBookmark(folderUrl("fav"));
    DirectoryMenuRoot::shared().open(folderUrl("fav"), QRectF(0, 0, 36, 36), nullptr, {}, {}, world.env);
    world.answer(0, FakeMenuWorld::listed({FakeMenuWorld::item("Sub", true)}));
    ASSERT_TRUE(waitUntil([] { return DirectoryMenuRoot::shared().menu() != nullptr; }));
    QPointer<DirectoryMenu> menu = DirectoryMenuRoot::shared().menu();

    // Keeps the real hook that hides the panel and swaps only the menu's environment for the fake.
    // The counter hides is not touched by this service, so the panel's visible flag is read
    // instead.
    FolderTileService::Environment real = FolderTileService::defaultEnvironment();
    real.menuEnvironment = hooks.menuEnvironment;
    FolderTileService(record, &state, real).dropFiles(DropPayload{{}, false});
    settle();
    EXPECT_FALSE(state.actionPanelState()->panelWindowVisible());
    EXPECT_TRUE(menu.isNull() || menu->isClosing());
    EXPECT_EQ(DirectoryMenuRoot::shared().menu(), nullptr);

    // The action panel's own hide closes and lets go of a menu opened since.
    DirectoryMenuRoot::shared().open(folderUrl("fav"), QRectF(0, 0, 36, 36), nullptr, {}, {}, world.env);
    // Answers go by the number of the request, and request 0 belongs to the menu opened at the
    // start of the test.
    world.answer(1, FakeMenuWorld::listed({FakeMenuWorld::item("Sub", true)}));
    ASSERT_TRUE(waitUntil([] { return DirectoryMenuRoot::shared().menu() != nullptr; }));
    menu = DirectoryMenuRoot::shared().menu();
    manager.hide();
    settle();
    EXPECT_TRUE(menu.isNull() || menu->isClosing());
    EXPECT_EQ(DirectoryMenuRoot::shared().menu(), nullptr);
    manager.setAppState(nullptr);
}

TEST_F(FolderTileServiceTest, ADropOnARowGoesIntoTheRowsFolderThroughTheTilesBookmark)
{
    Sandbox::shared().storeBookmark(folderUrl("fav"));
    const QUrl report = file("report.txt");
    // The target lies two levels below the tile's folder and has no bookmark of its own. Access
    // comes through the one for fav, which the fake's list of started accesses confirms.
    EXPECT_TRUE(service().dropInto(folderUrl("fav/Sub/Deeper"), DropPayload{{report.toLocalFile()}, true}));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path("fav/Sub/Deeper/report.txt")); }));
    EXPECT_TRUE(fakes.bookmarks->started.contains(folderUrl("fav").toString()));
    ASSERT_EQ(state.transferJobs()->transferWorkers().size(), 1);
    EXPECT_EQ(state.transferJobs()->transferWorkerSources().value(state.transferJobs()->transferWorkers().at(0)->id()),
              record->id());
    settle();
    EXPECT_EQ(hides, 1);

    // With the tile's bookmark gone, a row's folder is refused as well, although fav/Sub is still
    // on disk.
    fakes.bookmarks->goneUrls << folderUrl("fav").toString();
    EXPECT_FALSE(service().dropInto(folderUrl("fav/Sub"), DropPayload{{report.toLocalFile()}, true}));
}

// Names that are not UTF-8 (Latin-1 "\xe9") on the whole way: the row the listing gives, another program's drag of
// such a file, and the copy into the row's folder.
TEST_F(FolderTileServiceTest, AFileDroppedOnTheRowOfAFolderNamedInLatin1IsCopiedIntoThatFolder)
{
    Sandbox::shared().storeBookmark(folderUrl("fav"));
    // The name is put together as raw bytes and handed to mkdir and open directly. A lone 0xe9 is
    // not valid UTF-8, so a trip through QString could lose it.
    const QByteArray folder = QFile::encodeName(path("fav")) + "/caf\xe9";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    // A hex escape takes in every hex digit that follows it. Here an s and a dot end the two
    // escapes; a letter from a to f in that place would become part of the number.
    const QByteArray source = QFile::encodeName(dir.path()) + "/r\xe9sum\xe9.txt";
    const int fd = ::open(source.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "cv", 2), 2);
    ::close(fd);

    const DirectoryFetchResult listing = DirectoryFetcher::listDirectories(folderUrl("fav"));
    // Searches by the plain ASCII start of the name, so finding the row does not depend on how the
    // last byte is represented. Whether that byte survives shows in the copy made through
    // row->url.
    const auto row = std::find_if(listing.items.begin(), listing.items.end(),
                                  [](const DirectoryItem& item) { return item.name.startsWith("caf"); });
    ASSERT_NE(row, listing.items.end());
    QMimeData mime; // as a file manager offers it: the name's bytes percent-encoded
    // The slash is exempt from encoding so that the path keeps its separators, while the byte 0xe9
    // becomes %E9. Had the name been turned into UTF-8 on the way, the payload's URL would show
    // %C3%A9 instead.
    mime.setData("text/uri-list", "file://" + source.toPercentEncoding("/") + "\r\n");
    const DropPayload payload = DropPayload::read({&mime}, [] { return Qt::AltModifier; });
    ASSERT_EQ(payload.paths.size(), 1);
    EXPECT_TRUE(payload.urls()[0].toString(QUrl::FullyEncoded).endsWith("/r%E9sum%E9.txt"));

    EXPECT_TRUE(service().dropInto(row->url, payload));
    const QByteArray copy = folder + "/r\xe9sum\xe9.txt";
    struct stat info {};
    // Waits for the size as well as the name: the two bytes are the written cv, and the file may
    // exist for a moment before its content is in it.
    ASSERT_TRUE(waitUntil([&] { return ::stat(copy.constData(), &info) == 0 && info.st_size == 2; }));
    EXPECT_EQ(::stat(source.constData(), &info), 0) << "Alt with the setting move: a copy";
}

TEST_F(FolderTileServiceTest, HoveringOpensTheMenuOfTheTilesFolderAndASecondHoverClosesTheFirst)
{
    QWidget window;
    window.resize(200, 200);
    service().showMenu(QRect(10, 10, 80, 80), &window);
    ASSERT_EQ(world.requests.size(), 1u);
    EXPECT_EQ(world.requests[0].folder, folderUrl("fav"));
    world.answer(0, FakeMenuWorld::listed({FakeMenuWorld::item("Sub", true)}));
    ASSERT_TRUE(waitUntil([] { return DirectoryMenuRoot::shared().menu() != nullptr; }));
    QPointer<DirectoryMenu> first = DirectoryMenuRoot::shared().menu();
    // showMenu takes the rectangle in the window's coordinates, and the menu keeps it in screen
    // coordinates: the corner (10, 10) is mapped and the size of 80 by 80 stays.
    EXPECT_EQ(first->anchorInScreen(), QRectF(QRectF(window.mapToGlobal(QPoint(10, 10)), QSizeF(80, 80))));

    // The second hover closes the first menu right away, before its own listing has arrived. The
    // empty answer that follows then leaves no menu at all.
    service().showMenu(QRect(10, 10, 80, 80), &window);
    EXPECT_TRUE(first->isClosing());
    world.answer(1, FakeMenuWorld::listed({}));
    ASSERT_TRUE(waitUntil([] { return DirectoryMenuRoot::shared().menu() == nullptr; }));
}

} // namespace
