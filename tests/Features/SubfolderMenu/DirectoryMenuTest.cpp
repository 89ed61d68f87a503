/*
 * Drives real DirectoryMenu levels through a FakeMenuWorld, in which the clock, the pointer
 * position, the Alt state and the answers to listing requests are set by hand. Delays therefore
 * pass by advancing the clock: 200 on a row before its child is requested, 400 between two pointer
 * checks. openRoot brings up a root level and uses one request for it, so with a single root the
 * child listings are numbered from 1. What the menu selects or receives as a drop ends up in the
 * fixture's lists.
 */
#include "Features/SubfolderMenu/DirectoryMenu.h"
#include "Features/SubfolderMenu/DirectoryMenuRows.h"
#include "Features/SubfolderMenu/DirectoryMenuScrollerView.h"
#include "fakes/FakeDirectoryMenu.h"
#include "support/CapturingSink.h"
#include "support/TestEnvironment.h"

#include <QMimeData>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Alpha and Gamma have subfolders and can open a child, Beta cannot. The tests name them by index:
// 0, 1 and 2.
const QList<DirectoryItem> threeRows = {FakeMenuWorld::item("Alpha", true), FakeMenuWorld::item("Beta", false),
                                        FakeMenuWorld::item("Gamma", true)};

class DirectoryMenuTest : public ::testing::Test {
protected:
    void SetUp() override { CapturingSink::shared().take(); }

    // A root level with `items`, loaded, placed and shown beside a tile at (100, 100).
    std::unique_ptr<DirectoryMenu> openRoot(const QList<DirectoryItem>& items = threeRows)
    {
        auto menu = std::make_unique<DirectoryMenu>(
            world.env.makeProvider(), [this](const QUrl& url) { selected << url; },
            [this](const QUrl& url, const DropPayload& payload) {
                dropped << url;
                droppedAlt << payload.altHeld;
                return dropAnswer;
            },
            QRectF(100, 100, 36, 36), world.env);
        bool loaded = false;
        // Read before load, so it is the index the new request will get. That keeps openRoot
        // usable when a test calls it more than once.
        const size_t request = world.requests.size();
        menu->load(QUrl::fromLocalFile("/fav/"), [&](DirectoryMenu::LoadOutcome) { loaded = true; });
        world.answer(request, FakeMenuWorld::listed(items));
        // The callback writes to a local variable, so openRoot must not return before it has run.
        EXPECT_TRUE(waitUntil([&] { return loaded; }));
        // Needs the loaded rows, since the height follows from their number, and comes before
        // showing so that the level appears in its final place.
        menu->sizeAndPositionPanel(nullptr);
        menu->showPanel();
        return menu;
    }

    // Answers a child listing and lets its answer arrive.
    void answerChild(size_t request, const DirectoryFetchResult& result)
    {
        world.answer(request, result);
        // Several rounds, so that events queued while handling the answer are handled as well.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    FakeMenuWorld world;
    QList<QUrl> selected, dropped;
    QList<bool> droppedAlt; // the Alt state each dropped payload carried
    bool dropAnswer = true;
};

TEST_F(DirectoryMenuTest, LoadingSizesTheLevelForItsRows)
{
    const auto menu = openRoot();
    // Each row is 22 high and the level adds 10: 3 * 22 + 10 = 76.
    EXPECT_EQ(menu->size(), QSize(240, 76));
    EXPECT_EQ(menu->rows()->model()->rowCount(), 3);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(menu->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // Window types share bits, so the masked type is compared as a whole; testing the Popup flag
    // alone could match other types. A popup would grab mouse and keyboard input.
    EXPECT_FALSE((menu->windowFlags() & Qt::WindowType_Mask) == Qt::Popup);
    // The rows' viewport covers the level and is the widget that gets drag events over a row, so
    // the window accepting drops is not enough.
    EXPECT_TRUE(menu->acceptDrops() && menu->rows()->viewport()->acceptDrops());
}

TEST_F(DirectoryMenuTest, LoadOutcomes)
{
    struct Case {
        const char* what;
        DirectoryFetchResult result;
        DirectoryMenu::LoadOutcome expected;
        // Empty where no particular line is expected; nothing is then checked about the log.
        QString logLine;
    };
    const QList<Case> cases = {
        {"rows", FakeMenuWorld::listed(threeRows), DirectoryMenu::LoadOutcome::rows, {}},
        {"empty", FakeMenuWorld::listed({}), DirectoryMenu::LoadOutcome::nothingToShow, {}},
        {"failed",
         {DirectoryFetchResult::Status::failed, {}, "No such file or directory"},
         DirectoryMenu::LoadOutcome::nothingToShow,
         "Failed to fetch directory items: No such file or directory"},
        {"denied", {DirectoryFetchResult::Status::accessDenied, {}, {}}, DirectoryMenu::LoadOutcome::accessDenied, {}},
    };
    for (const Case& c : cases) {
        // The select and drop callbacks can be empty because this level is only loaded, never
        // clicked or dropped on.
        DirectoryMenu menu(world.env.makeProvider(), {}, {}, QRectF(0, 0, 36, 36), world.env);
        std::optional<DirectoryMenu::LoadOutcome> got;
        const size_t request = world.requests.size();
        menu.load(QUrl::fromLocalFile("/fav/"), [&](DirectoryMenu::LoadOutcome o) { got = o; });
        // Drops what load itself logged, leaving the lines that the answer causes.
        CapturingSink::shared().take();
        world.answer(request, c.result);
        ASSERT_TRUE(waitUntil([&] { return got.has_value(); })) << c.what;
        EXPECT_EQ(*got, c.expected) << c.what;
        const QStringList lines = CapturingSink::shared().take();
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(lines.contains(c.logLine)) << c.what;
        }
    }
}

TEST_F(DirectoryMenuTest, RestingOnARowOpensItsChildOnceAfterTheDelay)
{
    const auto menu = openRoot();
    menu->hoverTo(0);
    // One short of the delay of 200. The single request so far is the root's own.
    world.clock.advance(199);
    EXPECT_EQ(world.requests.size(), 1u);
    menu->hoverTo(0); // the same row again: the delay is not restarted
    world.clock.advance(1);
    ASSERT_EQ(world.requests.size(), 2u);
    EXPECT_EQ(world.requests[1].folder, threeRows[0].url);
    // Ten times the delay with the listing still unanswered: the row must not ask again.
    world.clock.advance(2000);
    EXPECT_EQ(world.requests.size(), 2u);

    answerChild(1, FakeMenuWorld::listed({FakeMenuWorld::item("Inner", false)}));
    DirectoryMenu* child = menu->childMenu();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isVisible());
    // One row: 22 + 10 = 32.
    EXPECT_EQ(child->size(), QSize(240, 32));
    // Beside its row: overlapping the row's right edge by 4, its top 4 above the row's top.
    const QRect row = child->anchorInScreen().toRect();
    EXPECT_EQ(child->x(), row.x() + row.width() - 4);
    EXPECT_EQ(child->y(), row.y() - 4);
}

TEST_F(DirectoryMenuTest, MovingToARowWithoutSubfoldersClosesTheChildAndOpensNone)
{
    const auto menu = openRoot();
    menu->hoverTo(0);
    world.clock.advance(200);
    answerChild(1, FakeMenuWorld::listed({FakeMenuWorld::item("Inner", false)}));
    // Held as a QPointer because the level gives the child up below, and it may be deleted from
    // then on.
    QPointer<DirectoryMenu> child = menu->childMenu();
    ASSERT_TRUE(child);

    menu->hoverTo(1);
    EXPECT_EQ(menu->childMenu(), nullptr);
    EXPECT_TRUE(child->isClosing());
    EXPECT_FALSE(child->isVisible());
    // Still the root's and Alpha's requests only, as Beta has nothing to list.
    world.clock.advance(5000);
    EXPECT_EQ(world.requests.size(), 2u);
}

TEST_F(DirectoryMenuTest, ALateListingForARowLeftBehindIsDropped)
{
    // The count covers the whole process, so the test compares with its value at the start and not
    // with zero.
    const int before = DirectoryMenu::openMenuCount();
    const auto menu = openRoot();
    menu->hoverTo(0);
    world.clock.advance(200); // request 1: Alpha
    menu->hoverTo(2);
    world.clock.advance(200); // request 2: Gamma
    ASSERT_EQ(world.requests.size(), 3u);

    // Answered in reverse order: the row now hovered first, then the one left behind, whose answer
    // must not replace the open child.
    answerChild(2, FakeMenuWorld::listed({FakeMenuWorld::item("FromGamma", false)}));
    answerChild(1, FakeMenuWorld::listed({FakeMenuWorld::item("FromAlpha", false)}));
    DirectoryMenu* child = menu->childMenu();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->viewModel().items.at(0).name, "FromGamma");
    // One chain: the root and one child level open, the superseded one closed.
    EXPECT_EQ(DirectoryMenu::openMenuCount(), before + 2);
    int visibleLevels = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        visibleLevels += qobject_cast<DirectoryMenu*>(w) && w->isVisible();
    EXPECT_EQ(visibleLevels, 2);
}

TEST_F(DirectoryMenuTest, AListingThatArrivesAfterTheLevelMovedOnOpensNothing)
{
    const auto menu = openRoot();
    menu->hoverTo(0);
    world.clock.advance(200);
    menu->hoverTo(1); // left for a row without subfolders before the answer came
    answerChild(1, FakeMenuWorld::listed({FakeMenuWorld::item("Late", false)}));
    EXPECT_EQ(menu->childMenu(), nullptr);

    menu->hoverTo(0);
    world.clock.advance(200);
    menu->close(); // closed before the answer came
    // Index 2 because the root took 0 and the first rest on Alpha took 1.
    answerChild(2, FakeMenuWorld::listed({FakeMenuWorld::item("Late", false)}));
    EXPECT_EQ(menu->childMenu(), nullptr);
}

TEST_F(DirectoryMenuTest, ASlowListingOpensItsChildWhenThePointerLeftTheRowsTowardIt)
{
    struct Case {
        const char* what;
        bool towardTheChild; // else the pointer leaves to a place far from every level
        std::optional<int> rowEnteredAfter;
        bool opens;
    };
    const QList<Case> cases = {
        {"left toward the child", true, {}, true},
        {"left elsewhere", false, {}, false},
        {"left, then came back onto another row", true, 2, false},
    };
    for (const Case& c : cases) {
        const auto menu = openRoot();
        // Taken after openRoot, so this is the index of the child listing that is about to be
        // asked for. The world is shared by all cases and its list keeps growing.
        const size_t request = world.requests.size();
        menu->hoverTo(0);
        world.clock.advance(200);
        ASSERT_EQ(world.requests.size(), request + 1) << c.what;
        // Where the child will appear: beside row 0, past this level's right edge.
        const QRect frame = menu->geometry();
        // Set before the leave event is sent, so that the menu finds the pointer in its new place
        // when it handles the event.
        world.pointer = c.towardTheChild ? QPoint(frame.right() + 30, frame.top() + 10) : QPoint(900, 700);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(menu.get(), &leave);
        // The highlight goes in every case, including the one where the child still opens. The
        // pending listing must therefore not depend on the highlight alone.
        EXPECT_FALSE(menu->viewModel().hoveredIndex.has_value()) << c.what;
        if (c.rowEnteredAfter) {
            // The pointer is put back inside the level before the row is hovered, so that position
            // and highlight agree.
            world.pointer = frame.topLeft() + QPoint(10, 60);
            menu->hoverTo(*c.rowEnteredAfter);
        }
        answerChild(request, FakeMenuWorld::listed({FakeMenuWorld::item("Slow", false)}));
        // In the last case row 2 is hovered when the answer for row 0 arrives, so that answer is
        // out of date although the pointer first left toward the child.
        EXPECT_EQ(menu->childMenu() != nullptr, c.opens) << c.what;
        if (c.opens && menu->childMenu()) {
            EXPECT_TRUE(menu->childMenu()->isVisible());
        }
        menu->close();
    }
}

TEST_F(DirectoryMenuTest, HoveringAndLeavingRowsIsLogged)
{
    const auto menu = openRoot();
    const auto hoverLines = [] {
        QStringList lines;
        for (const QString& line : CapturingSink::shared().take()) {
            if (line.startsWith("Hovering to") || line.startsWith("old") || line.startsWith("new item")
                || line.startsWith("Item at index"))
                lines << line;
        }
        return lines;
    };
    // Drops the lines logged while the root was opened.
    CapturingSink::shared().take();
    menu->hoverTo(0);
    EXPECT_EQ(hoverLines(), (QStringList{"Hovering to: 0 from nil", "old: nil, new: 0 are equal: false",
                                         "new item: DirectoryMenuItem(index: 0, name: Alpha)"}));
    // The same row again still logs the move and the comparison, but no old or new item, as
    // nothing is switched.
    menu->hoverTo(0);
    EXPECT_EQ(hoverLines(),
              (QStringList{"Hovering to: 0 from Optional(0)", "old: Optional(0), new: 0 are equal: true"}));
    menu->hoverTo(1);
    EXPECT_EQ(hoverLines(),
              (QStringList{"Hovering to: 1 from Optional(0)", "old: Optional(0), new: 1 are equal: false",
                           "old item: DirectoryMenuItem(index: 0, name: Alpha), switching it off, and closing any "
                           "submenu",
                           "new item: DirectoryMenuItem(index: 1, name: Beta)"}));

    // Entering the level changes no highlight; it reports the row already hovered, here 1.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(menu.get(), &enter);
    EXPECT_EQ(hoverLines(), QStringList{"Item at index 1 is hovered"});
    world.pointer = QPoint(900, 700);
    QEvent leave(QEvent::Leave);
    // Row 1 has no child open, and the line logged differs from the one for a row with an open
    // child further down.
    QCoreApplication::sendEvent(menu.get(), &leave);
    EXPECT_EQ(hoverLines(), QStringList{"Item at index 1 is no longer hovered because childMenu is nil"});

    // Left while a row's child is open.
    world.pointer = menu->geometry().topLeft() + QPoint(10, 10);
    menu->hoverTo(0);
    world.clock.advance(200);
    // The newest request is the child's, whatever number the steps before it have reached.
    answerChild(world.requests.size() - 1, FakeMenuWorld::listed({FakeMenuWorld::item("Inner", false)}));
    ASSERT_NE(menu->childMenu(), nullptr);
    // Called only to empty the sink, so that the last check sees nothing but the leave.
    hoverLines();
    world.pointer = QPoint(900, 700);
    QCoreApplication::sendEvent(menu.get(), &leave);
    EXPECT_EQ(hoverLines(), QStringList{"Item at index 0 is no longer hovered and set inactive"});
}

TEST_F(DirectoryMenuTest, AClickClosesItsLevelAndThoseBelowButNotThoseAbove)
{
    const auto menu = openRoot();
    menu->hoverTo(0);
    world.clock.advance(200);
    // Inner is given subfolders here so that it can open a third level.
    answerChild(1, FakeMenuWorld::listed({FakeMenuWorld::item("Inner", true)}));
    DirectoryMenu* child = menu->childMenu();
    ASSERT_NE(child, nullptr);
    // The child is a DirectoryMenu like the root and opens its own child by the same rule, after
    // the same delay.
    child->hoverTo(0);
    world.clock.advance(200);
    answerChild(2, FakeMenuWorld::listed({FakeMenuWorld::item("Deepest", false)}));
    QPointer<DirectoryMenu> grandchild = child->childMenu();
    ASSERT_TRUE(grandchild);

    QListView* rows = child->rows();
    // Sent to the viewport, since that is where an item view takes its mouse events and what
    // visualRect's coordinates refer to.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(0, 0)).center());
    EXPECT_EQ(selected, QList<QUrl>{FakeMenuWorld::item("Inner", true).url});
    EXPECT_TRUE(child->isClosing());
    EXPECT_TRUE(grandchild->isClosing());
    // The level above stays open and visible, so another of its rows can still be used.
    EXPECT_FALSE(menu->isClosing());
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(DirectoryMenuTest, AStillPointerOutsideEveryLevelClosesTheRoot)
{
    const auto menu = openRoot();
    menu->startMousePositionObserver();
    const QRect frame = menu->geometry();
    // On the right edge (which lies outside), resting: closed at the second check.
    world.pointer = QPoint(frame.x() + frame.width(), frame.y() + 5);
    world.clock.advance(400);
    EXPECT_FALSE(menu->isClosing());
    world.clock.advance(400);
    EXPECT_TRUE(menu->isClosing());
}

TEST_F(DirectoryMenuTest, APointerOnTheTileOrMovingKeepsTheMenu)
{
    const auto menu = openRoot();
    menu->startMousePositionObserver();
    // The tile covers 100 to 136 both ways. Resting there for five checks must not close the menu,
    // although the point need not be on any level.
    world.pointer = QPoint(110, 110); // on the tile
    world.clock.advance(2000);
    EXPECT_FALSE(menu->isClosing());
    // Each check finds the pointer one further on, from 900 to 904. The single check after the
    // loop is the first to see it at rest, and closes the menu.
    for (int i = 0; i < 5; ++i) {
        world.pointer = QPoint(900 + i, 500); // outside, but moving
        world.clock.advance(400);
    }
    EXPECT_FALSE(menu->isClosing());
    world.clock.advance(400);
    EXPECT_TRUE(menu->isClosing());
}

TEST_F(DirectoryMenuTest, ClosingTwiceIsInert)
{
    const int before = DirectoryMenu::openMenuCount();
    auto menu = openRoot();
    EXPECT_EQ(DirectoryMenu::openMenuCount(), before + 1);
    menu->close();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(DirectoryMenu::openMenuCount(), before);
    CapturingSink::shared().take();
    // The second close and then the destruction must each leave the count alone. Lowering it again
    // would make it smaller than the number of levels really open.
    menu->close();
    EXPECT_EQ(DirectoryMenu::openMenuCount(), before);
    menu.reset();
    EXPECT_EQ(DirectoryMenu::openMenuCount(), before);
}

TEST_F(DirectoryMenuTest, RestingOnAScrollArrowHoldsBackThePendingChild)
{
    const auto menu = openRoot();
    menu->hoverTo(0);
    // Set while the delay for row 0 is running. Five times that delay then passes without a
    // request.
    menu->setHoverSuppressed(true);
    world.clock.advance(1000);
    EXPECT_EQ(world.requests.size(), 1u);
    // The count never drops below zero: one more leave than enters does not leave the next enter without effect.
    menu->setHoverSuppressed(false);
    menu->setHoverSuppressed(false);
    menu->hoverTo(2);
    menu->setHoverSuppressed(true);
    world.clock.advance(1000);
    EXPECT_EQ(world.requests.size(), 1u);
}

TEST_F(DirectoryMenuTest, ArrowsShowWhereThereIsMoreAndScrollWhileRestedOn)
{
    // No row has subfolders, so the time that passes while scrolling cannot open a child.
    QList<DirectoryItem> many;
    for (int i = 0; i < 40; ++i)
        many.append(FakeMenuWorld::item(QStringLiteral("Folder %1").arg(i), false));
    const auto menu = openRoot(many);
    // Cut to the screen: the rows scroll, at the top only the down arrow shows.
    ASSERT_LT(menu->height(), 40 * 22 + 10);
    EXPECT_FALSE(menu->scrollUpArrow()->isVisible());
    EXPECT_TRUE(menu->scrollDownArrow()->isVisible());

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(menu->scrollDownArrow(), &enter);
    EXPECT_EQ(menu->viewModel().hoveredIndex, 1); // one row at once (from row 0)
    // Three repeats at intervals of 60, one row each: 1 + 3 = 4.
    world.clock.advance(60 * 3);
    EXPECT_EQ(menu->viewModel().hoveredIndex, 4);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(menu->scrollDownArrow(), &leave);
    // Time for ten more repeats, had leaving the arrow not stopped them.
    world.clock.advance(600);
    EXPECT_EQ(menu->viewModel().hoveredIndex, 4);

    // From row 4, 60 steps would lead to 64; the highlight stops at the last row, 39, and the rows
    // scroll along to keep it in view.
    for (int i = 0; i < 60; ++i)
        menu->step(1);
    EXPECT_EQ(menu->viewModel().hoveredIndex, 39);
    EXPECT_TRUE(menu->rows()->rowIsShown(39));
    EXPECT_TRUE(menu->scrollUpArrow()->isVisible());
    EXPECT_FALSE(menu->scrollDownArrow()->isVisible());
}

TEST_F(DirectoryMenuTest, ARowTakesADropOnlyWhenItWasHandedOver)
{
    const auto menu = openRoot();
    QListView* rows = menu->rows();
    // In viewport coordinates, as the drag events below are sent to the viewport.
    const QPoint onBeta = rows->visualRect(rows->model()->index(1, 0)).center();
    struct Case {
        const char* what;
        QList<QUrl> urls;
        bool handedOver;
        bool accepted;
    };
    const QList<Case> cases = {
        {"handed over", {QUrl::fromLocalFile(QCoreApplication::applicationFilePath())}, true, true},
        {"refused by the folder", {QUrl::fromLocalFile(QCoreApplication::applicationFilePath())}, false, false},
        {"no local files", {QUrl("https://example.org/a")}, true, false},
    };
    for (const Case& c : cases) {
        dropAnswer = c.handedOver;
        QMimeData data;
        data.setUrls(c.urls);
        // Every case runs with and without Alt, because Alt may change the payload but neither the
        // acceptance nor the action told to the source.
        for (const bool alt : {false, true}) {
            // Emptied each time, so that the lists below hold exactly what this one drop handed
            // over.
            dropped.clear();
            droppedAlt.clear();
            world.altHeld = alt;
            QDragEnterEvent enter(onBeta, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(rows->viewport(), &enter);
            // A drag with local files is accepted even in the refused case: the folder is asked
            // only at the drop, so its refusal cannot show earlier.
            EXPECT_EQ(enter.isAccepted(), c.what != QLatin1String("no local files")) << c.what;
            // A source that allows a copy hears "copy" during the drag too, whatever Alt says: a Qt source takes
            // the last answer as the drop's result.
            if (enter.isAccepted()) {
                EXPECT_EQ(enter.dropAction(), Qt::CopyAction) << c.what << " alt " << alt;
            }
            QDropEvent drop(onBeta, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(rows->viewport(), &drop);
            EXPECT_EQ(drop.isAccepted(), c.accepted) << c.what << " alt " << alt;
            if (c.accepted) {
                EXPECT_EQ(drop.dropAction(), Qt::CopyAction) << "the source is told copy, so it deletes nothing";
            }
            // Whether to move or copy is the folder's choice, made from the Alt state the payload carries.
            if (c.what != QLatin1String("no local files")) {
                // Called exactly once with Beta's URL, also when the folder then refuses. For a
                // URL that is no local file the callback is not reached at all.
                EXPECT_EQ(dropped, QList<QUrl>{threeRows[1].url}) << c.what;
                EXPECT_EQ(droppedAlt, QList<bool>{alt}) << c.what;
            } else {
                EXPECT_TRUE(dropped.isEmpty());
            }
        }
    }
}

} // namespace
