/*
 * Follows files onto the shelf tile and off it again, against a loaded application state. They
 * come in through the service's drop or as Qt events on the rendered frame, land in the shelf
 * record, and the view follows that record. They go out through the drag-out object, which hands
 * the drag to a fake launcher; a test ends the drag with an answer of its choice, then reads the
 * shelf, the dragging flags, the log and the number of drag-end posts.
 */
#include "Features/Tiles/ShelfTile/ShelfDragOut.h"
#include "Features/Tiles/ShelfTile/ShelfTileRenderer.h"
#include "Features/Tiles/ShelfTile/ShelfTileService.h"
#include "Features/Tiles/ShelfTile/ShelfTileView.h"
#include "Features/Tiles/TileDropView.h"
#include "Features/Tiles/TileTemplateView.h"
#include "Model/Settings.h"
#include "Platform/LogStore.h"
#include "Platform/NotificationCenter.h"
#include "Root/AppStateFixture.h"
#include "fakes/FakeInteraction.h"

#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

QStringList logMessages()
{
    QStringList out;
    for (const auto& e : LogStore::shared().entries())
        out << e.message;
    return out;
}

// A drop of these files, as the drop's reader hands them on.
DropPayload dropOf(const QList<QUrl>& files)
{
    DropPayload payload;
    for (const QUrl& file : files)
        payload.paths.append(file.toLocalFile());
    return payload;
}

// Gives a test a loaded 2x2 shelf, a temporary directory for real files and a counter of drag-end
// posts. Members are destroyed in reverse order, so the window and its view go before the
// launcher, whose address the drag-out object was given.
class ShelfTileTest : public AppStateTest {
protected:
    // The base comes first because loadShelf() needs the state it sets up. The drag-end observer
    // is registered once here and keeps counting, so a test with several rounds must zero the
    // counter itself.
    void SetUp() override
    {
        AppStateTest::SetUp();
        LogStore::shared().clear();
        ASSERT_TRUE(dir.isValid());
        loadShelf(2, 2);
        NotificationCenter::shared().observe(Notifications::internalDragEnded, &observer,
                                             [this](const QVariant&) { ++dragEndedPosts; });
    }
    // A set holding one shelf tile of `w` by `h` cells, loaded.
    void loadShelf(int w, int h)
    {
        // Points `tile` and `shelf` at the newly loaded content. Call it before showView(), which
        // takes both as they are at that moment; a second call replaces the 2x2 shelf of SetUp().
        SetBuilder builder;
        tile = builder.shelf(0, 0, w, h);
        builder.store(1);
        state->loadSet(1);
        shelf = state->dataModel()->stashTiles().first();
    }
    QUrl file(const QString& name)
    {
        // Opening for writing creates an empty file on disk, or empties one of the same name. Real
        // files matter because the drag-out looks at whether they exist and can be read.
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QUrl::fromLocalFile(f.fileName());
    }
    QList<QUrl> files(const QStringList& names)
    {
        QList<QUrl> out;
        for (const QString& n : names)
            out.append(file(n));
        return out;
    }
    // The shelf's content in a shown window at the tile's drawn size.
    ShelfTileView* showView()
    {
        // Replacing the window deletes the one before together with its child view, so a pointer
        // from an earlier showView() is dead after the next call.
        window = std::make_unique<QWidget>();
        auto* view = new ShelfTileView(tile, shelf, state->tileFrameState(),
                                       new ShelfDragOut(shelf, state.get(), &launcher), window.get());
        // The sizes fit 36 a cell with 8 between: 2 * 36 + 8 = 80 and 4 * 36 + 3 * 8 = 168. Any
        // count other than 1 or 4 takes the 80 branch.
        view->setGeometry(0, 0,
                          tile.size.width == 1   ? 36
                          : tile.size.width == 4 ? 168
                                                 : 80,
                          tile.size.height == 1   ? 36
                          : tile.size.height == 4 ? 168
                                                  : 80);
        window->resize(200, 200);
        window->show();
        return view;
    }

    QTemporaryDir dir;
    Tile tile;
    ShelfTilePtr shelf;
    FakeDragLauncher launcher;
    std::unique_ptr<QWidget> window;
    QObject observer;
    int dragEndedPosts = 0;
};

} // namespace

TEST_F(ShelfTileTest, DropParksNewFilesInOrderAndFlagsDuplicates)
{
    ShelfTileService service(shelf, state.get());
    EXPECT_EQ(service.dragOperation(false, true), DragOperation::copy);
    EXPECT_EQ(service.dragOperation(true, true), DragOperation::copy);

    const QList<QUrl> first = files({"a.txt", "b.txt"});
    EXPECT_TRUE(service.dropFiles(dropOf(first)));
    EXPECT_EQ(shelf->stashedFiles(), first);
    EXPECT_FALSE(shelf->urlsAddedTwice());

    const QUrl c = file("c.txt");
    // One new file among known ones is enough for success: [a, b] plus a drop of [b, c] gives [a,
    // b, c]. b keeps its place and is not parked twice, and its return raises the flag.
    EXPECT_TRUE(service.dropFiles(dropOf({first[1], c})));
    EXPECT_EQ(shelf->stashedFiles(), (QList<QUrl>{first[0], first[1], c}));
    EXPECT_TRUE(shelf->urlsAddedTwice());
}

TEST_F(ShelfTileTest, DropIsRefusedWhenNothingWasParked)
{
    // Nothing dropped.
    ShelfTileService service(shelf, state.get());
    EXPECT_FALSE(service.dropFiles(DropPayload{}));
    // A shelf whose tile set was replaced: its record is no longer the model's.
    auto gone = ShelfTilePtr::create(tile.id, newUuid());
    // This record carries the tile's own id but a fresh uuid, so a match on the tile id alone is
    // not enough for the drop to be taken.
    ShelfTileService stale(gone, state.get());
    EXPECT_FALSE(stale.dropFiles(dropOf({file("a.txt")})));
    EXPECT_TRUE(gone->stashedFiles().isEmpty());
    EXPECT_FALSE(gone->urlsAddedTwice());
    // No application state.
    ShelfTileService orphan(shelf, nullptr);
    EXPECT_FALSE(orphan.dropFiles(dropOf({file("a.txt")})));
    EXPECT_TRUE(shelf->stashedFiles().isEmpty());
}

TEST_F(ShelfTileTest, RealDropOnTheRenderedTileParksAndAnswersCopy)
{
    ShelfTileRenderer renderer(&launcher);
    QWidget host;
    auto* frame = qobject_cast<TileTemplateView*>(renderer.render(tile, state.get(), ViewContext::control, &host));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(qobject_cast<ShelfTileView*>(frame->content()), nullptr);
    EXPECT_FALSE(frame->takesTaps());
    frame->setGeometry(0, 0, 80, 80);
    host.show();

    QMimeData mime;
    mime.setUrls(files({"report.pdf"}));
    // The source allows a move as well, yet it must hear copy: a source told move may delete its
    // originals, which the shelf's URLs still point to.
    QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &enter);
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(40, 40), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(shelf->stashedFiles(), mime.urls());
}

TEST_F(ShelfTileTest, RendererDrawsNothingForAStashWithoutRecord)
{
    ShelfTileRenderer renderer(&launcher);
    QWidget host;
    EXPECT_EQ(renderer.render(makeTile(3, 0, 1, 1, TileType::stash), state.get(), ViewContext::control, &host),
              nullptr);
    EXPECT_EQ(renderer.render(tile, nullptr, ViewContext::control, &host), nullptr);
}

TEST_F(ShelfTileTest, PileShowsTheNewestThreeAndFansOutOnEachArrival)
{
    ShelfTileView* view = showView();
    EXPECT_EQ(view->fileCount(), 0);
    EXPECT_TRUE(view->image(0).isNull());
    EXPECT_FALSE(view->showsCountLine());

    // Goes through the model, not the view, so the checks below show that the view follows its
    // record. Four files also tell the count apart from the three drawn slots.
    state->dataModel()->addFilesToShelf(uuidText(shelf->id()), files({"a.txt", "b.png", "c.pdf", "d.txt"}));
    // Each arrival starts from an upright pile with a larger front icon...
    EXPECT_EQ(view->fileCount(), 4);
    // No event runs between the add and these checks, so the animation still stands at its start
    // values. Processing events before this point would let it move on and break the exact
    // comparison.
    EXPECT_DOUBLE_EQ(view->rotation(), 0.0);
    EXPECT_DOUBLE_EQ(view->scale(), 1.2);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_FALSE(view->image(slot).isNull()) << slot;
    EXPECT_TRUE(view->showsCountLine());
    // ...and settles fanned out at 15 degrees with the front icon at its size.
    EXPECT_TRUE(waitUntil([&] { return view->rotation() == 15.0 && view->scale() == 1.0; }, 5000));

    shelf->clearStashedFiles();
    EXPECT_EQ(view->fileCount(), 0);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_TRUE(view->image(slot).isNull()) << slot;
    EXPECT_FALSE(view->showsCountLine());
    // An empty pile has nothing to fan out: it is at rest at once, on the clear and on each showing again.
    EXPECT_DOUBLE_EQ(view->rotation(), 15.0);
    EXPECT_DOUBLE_EQ(view->scale(), 1.0);
    view->window()->hide();
    view->window()->show();
    EXPECT_DOUBLE_EQ(view->rotation(), 15.0);
    EXPECT_DOUBLE_EQ(view->scale(), 1.0);
}

TEST_F(ShelfTileTest, OneCellHighShelfHasNoCountLineAndFourByFourHasLargeIcons)
{
    // The shelf gets a file below so that the missing count line can only come from the height of
    // one cell, not from an empty pile.
    loadShelf(2, 1);
    ShelfTileView* low = showView();
    state->dataModel()->addFilesToShelf(uuidText(shelf->id()), files({"a.txt"}));
    EXPECT_EQ(low->fileCount(), 1);
    EXPECT_FALSE(low->showsCountLine());
    EXPECT_EQ(low->pileRect().size(), QSize(24, 24));

    loadShelf(4, 4);
    ShelfTileView* large = showView();
    EXPECT_EQ(large->pileRect().size(), QSize(64, 64));
}

TEST_F(ShelfTileTest, DuplicateWarningShowsUntilDismissedAndDismissalClearsTheFlag)
{
    ShelfTileView* view = showView();
    ShelfTileService service(shelf, state.get());
    const QList<QUrl> a = files({"a.txt"});
    service.dropFiles(dropOf(a));
    // Pending events run first, so that a warning queued by the drop would be visible by now and
    // its absence means something.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->duplicateWarning()->isVisible());

    service.dropFiles(dropOf(a));
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->duplicateWarning()->isVisible());
    // Another duplicate while it shows keeps it showing.
    service.dropFiles(dropOf(a));
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->duplicateWarning()->isVisible());
    EXPECT_TRUE(shelf->urlsAddedTwice());

    view->duplicateWarning()->close();
    EXPECT_FALSE(shelf->urlsAddedTwice());
}

TEST_F(ShelfTileTest, DragOutCarriesTheFilesNewestFirstAndEndsByTheDestinationsAnswer)
{
    struct Case {
        Qt::DropAction answer;
        const char* logLine;
        bool cleared;
    };
    // Copy and move end alike: the shelf is emptied and the same line is logged. A link or a
    // cancelled drag leaves the files parked, each with a line of its own.
    const Case cases[] = {{Qt::CopyAction, "copy || move || generic", true},
                          {Qt::MoveAction, "copy || move || generic", true},
                          {Qt::LinkAction, "linked", false},
                          {Qt::IgnoreAction, "operation cancelled by user", false}};
    ShelfTileView* view = showView();
    const QList<QUrl> parked = files({"old.txt", "mid.txt", "new.txt"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logLine);
        // Each round expects exactly one post and expects start() itself to raise the dragging
        // flag, so left-overs from the round before would spoil the counts or hide a flag never
        // set. The files are parked again because a copy or move empties the shelf.
        LogStore::shared().clear();
        dragEndedPosts = 0;
        state->setDragging(false);
        shelf->setStashedFiles(parked);

        ASSERT_TRUE(view->dragOut()->start(view, view->pileImage(), QPoint(), SettingDefaultAction::move));
        EXPECT_TRUE(view->dragging());
        EXPECT_TRUE(state->dragging());
        EXPECT_EQ(launcher.current().mime->urls(), (QList<QUrl>{parked[2], parked[1], parked[0]}));

        launcher.finish(c.answer);
        EXPECT_FALSE(view->dragging());
        EXPECT_EQ(dragEndedPosts, 1);
        EXPECT_EQ(shelf->stashedFiles().isEmpty(), c.cleared);
        const QStringList log = logMessages();
        EXPECT_TRUE(log.filter(QStringLiteral("draggingSession willBeginAt (")).size() == 1);
        EXPECT_TRUE(log.filter(QStringLiteral("draggingSession endedAt (")).size() == 1);
        EXPECT_EQ(log.filter(QString::fromLatin1(c.logLine)).size(), 1) << log.join('\n').toStdString();
    }
    // The files themselves were never touched.
    for (const QUrl& url : parked)
        EXPECT_TRUE(QFileInfo::exists(url.toLocalFile()));
}

TEST_F(ShelfTileTest, AnAcceptedDropEmptiesTheShelfOnlyOnceTheTargetDoesNotReportItFailed)
{
    ShelfTileView* view = showView();
    const QList<QUrl> parked = files({"a.txt", "b.txt"});
    // Takes away the fake's ready answer, so that the time between the drag's end and the target's
    // word can be looked at. The answer then comes only from report() below.
    fakes.dropFinishReports->reportAtOnce.reset();
    struct Case {
        const char* name;
        bool failed;
    };
    for (const Case c : {Case{"the target reports success (or nothing)", false}, Case{"the target failed", true}}) {
        SCOPED_TRACE(c.name);
        LogStore::shared().clear();
        shelf->setStashedFiles(parked);
        const int starting = fakes.dropFinishReports->dragsStarting;
        ASSERT_TRUE(view->dragOut()->start(view, view->pileImage(), QPoint(), SettingDefaultAction::move));
        EXPECT_EQ(fakes.dropFinishReports->dragsStarting, starting + 1);
        launcher.finish(Qt::MoveAction);
        // The drag is over and announced; the shelf waits for the target's word.
        EXPECT_FALSE(view->dragging());
        EXPECT_EQ(shelf->stashedFiles(), parked);
        fakes.dropFinishReports->report(c.failed);
        EXPECT_EQ(shelf->stashedFiles(), c.failed ? parked : QList<QUrl>{});
        EXPECT_EQ(logMessages().filter(QStringLiteral("the destination reports that the drop failed")).size(),
                  c.failed ? 1 : 0);
    }
}

TEST_F(ShelfTileTest, AtDragStartAGoneFileLeavesTheShelfAndAnUnreadableOneStaysOutOfTheDrag)
{
    ShelfTileView* view = showView();
    const QList<QUrl> parked = files({"a.txt", "gone.txt", "locked.txt", "d.txt"});
    ASSERT_TRUE(QFile::remove(parked[1].toLocalFile()));
    // Permissions refuse nothing to root: there the locked file is read like any other (a normal user's journey
    // covers it).
    ASSERT_TRUE(QFile::setPermissions(parked[2].toLocalFile(), {}));
    const bool locked = !QFileInfo(parked[2].toLocalFile()).isReadable();
    shelf->setStashedFiles(parked);

    ASSERT_TRUE(view->dragOut()->start(view, view->pileImage(), QPoint(), SettingDefaultAction::copy));
    // Newest first and without gone.txt: d, a when locked.txt cannot be read, and d, locked, a
    // when it can.
    const QList<QUrl> offered =
        locked ? QList<QUrl>{parked[3], parked[0]} : QList<QUrl>{parked[3], parked[2], parked[0]};
    EXPECT_EQ(launcher.current().mime->urls(), offered);
    // The gone file left the shelf at once, with one line; the others wait for the drag's end.
    EXPECT_EQ(shelf->stashedFiles(), (QList<QUrl>{parked[0], parked[2], parked[3]}));
    const QStringList log = logMessages();
    EXPECT_EQ(log.filter(QStringLiteral("Off the shelf, no longer there: ") + parked[1].toLocalFile()).size(), 1);
    EXPECT_EQ(log.filter(QStringLiteral("Kept on the shelf, not readable: ") + parked[2].toLocalFile()).size(),
              locked ? 1 : 0);
    launcher.finish(Qt::CopyAction);
    // Only what the drag carried leaves: with a, locked and d on the shelf and d, a offered,
    // locked.txt remains. If it was readable it went along, and the shelf ends empty.
    EXPECT_EQ(shelf->stashedFiles(), locked ? QList<QUrl>{parked[2]} : QList<QUrl>{});

    // Only gone files: they leave, and no drag starts.
    const QList<QUrl> vanished = files({"e.txt"});
    ASSERT_TRUE(QFile::remove(vanished[0].toLocalFile()));
    shelf->setStashedFiles(vanished);
    const int started = launcher.started;
    EXPECT_FALSE(view->dragOut()->start(view, view->pileImage(), QPoint(), SettingDefaultAction::copy));
    EXPECT_EQ(launcher.started, started);
    EXPECT_TRUE(shelf->stashedFiles().isEmpty());
}

// A file named in Latin-1 ("caf\xe9", not UTF-8) that another program drags in is parked by its bytes and offered
// on drag-out under that very URL.
TEST_F(ShelfTileTest, AFileWhoseNameIsNotUtf8IsParkedAndOfferedByItsExactUrl)
{
    ShelfTileRenderer renderer(&launcher);
    QWidget host;
    auto* frame = qobject_cast<TileTemplateView*>(renderer.render(tile, state.get(), ViewContext::control, &host));
    ASSERT_NE(frame, nullptr);
    auto* view = qobject_cast<ShelfTileView*>(frame->content());
    ASSERT_NE(view, nullptr);
    frame->setGeometry(0, 0, 80, 80);
    host.show();
    // The name is built as bytes, since a lone 0xE9 is not valid UTF-8 and might not survive a
    // QString. The hex escape stops at the dot, which is no hex digit.
    const QByteArray path = QFile::encodeName(dir.path()) + "/caf\xe9.txt";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // Slashes are exempt from encoding and the byte 0xE9 becomes %E9; the check below pins that
    // ending.
    const QByteArray uri = "file://" + path.toPercentEncoding("/");
    ASSERT_TRUE(uri.endsWith("/caf%E9.txt"));

    QMimeData mime;
    // Set as raw data, because setUrls() would write the list from QUrl objects and not from these
    // exact bytes. A uri-list ends each line with CR LF.
    mime.setData("text/uri-list", uri + "\r\n");
    QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(40, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &drop);
    ASSERT_EQ(shelf->stashedFiles().size(), 1);
    EXPECT_EQ(shelf->stashedFiles()[0].toEncoded(), uri);

    ASSERT_TRUE(view->dragOut()->start(view, view->pileImage(), QPoint(), SettingDefaultAction::copy));
    EXPECT_EQ(launcher.current().mime->data("text/uri-list"), uri + "\r\n");
    launcher.finish(Qt::IgnoreAction);
    EXPECT_EQ(shelf->stashedFiles().size(), 1) << "still there: the file is not gone";
}

TEST_F(ShelfTileTest, PressOnThePileOffersActionsByTheSettingAndNothingInLayoutModeOrWhenEmpty)
{
    ShelfTileView* view = showView();
    const QPoint onPile = view->pileRect().center();

    // Empty: no drag, nothing set, nothing posted.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, onPile);
    // A press alone is enough to start a drag, so the zero here comes from the empty pile.
    EXPECT_EQ(launcher.started, 0);
    EXPECT_FALSE(view->dragging());
    EXPECT_FALSE(state->dragging());
    EXPECT_EQ(dragEndedPosts, 0);

    shelf->setStashedFiles(files({"a.txt"}));
    const std::pair<SettingDefaultAction, Qt::DropActions> settings[] = {
        {SettingDefaultAction::copy, Qt::CopyAction}, {SettingDefaultAction::move, Qt::CopyAction | Qt::MoveAction}};
    for (const auto& [setting, offered] : settings) {
        Settings::defaultAction.write(setting);
        const int before = launcher.started;
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, onPile);
        ASSERT_EQ(launcher.started, before + 1);
        EXPECT_EQ(launcher.current().supportedActions, offered);
        // A cancelled drag keeps a.txt on the shelf, so the next round has something to drag.
        launcher.finish(Qt::IgnoreAction);
    }

    // The shelf still holds a.txt, so from here on a refused press is due to layout mode.
    state->enterLayoutMode();
    EXPECT_TRUE(view->dragSourceRect().isEmpty());
    const int before = launcher.started;
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, onPile);
    EXPECT_EQ(launcher.started, before);
}

TEST_F(ShelfTileTest, DragEndStillClearsAndAnnouncesWhenTheTileWasRebuiltMeanwhile)
{
    ShelfTileView* view = showView();
    shelf->setStashedFiles(files({"a.txt"}));
    ASSERT_TRUE(view->dragOut()->start(view, QPixmap(), QPoint(), SettingDefaultAction::move));
    // Deletes the view in mid-drag, as a rebuild of the tile would. The end of the drag must
    // therefore work from the shelf and the state, which outlive it.
    window.reset();
    launcher.finish(Qt::CopyAction);
    EXPECT_TRUE(shelf->stashedFiles().isEmpty());
    EXPECT_EQ(dragEndedPosts, 1);
}

TEST_F(ShelfTileTest, ClearingAlwaysAnnouncesAndLeavesOtherShelvesAlone)
{
    QSignalSpy spy(shelf.get(), &ShelfTile::stashedFilesChanged);
    clearShelf(state->dataModel(), shelf->id());
    EXPECT_EQ(spy.count(), 1); // even though it was empty
    shelf->setStashedFiles(files({"a.txt"}));
    // An id that no shelf has and a null model must both do nothing, so the one parked file
    // survives the two calls.
    clearShelf(state->dataModel(), newUuid());
    clearShelf(nullptr, shelf->id());
    EXPECT_EQ(shelf->stashedFiles().size(), 1);
}
