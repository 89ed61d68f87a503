/*
 * Drives the panel's widgets through a live application state: the control panel with its empty
 * view, grid and sliding toolbar, the action panel, both toolbars, the transfer popover and the
 * folder drop area. A test changes the state, clicks a button or sends a drag event, then reads
 * sizes, symbols, visibility or the model. Changes that pass through the event loop need settle()
 * or sendPostedEvents() before they can be read; the others are checked at once. Animations are
 * not waited for but set to a chosen time. What a widget asks of its surroundings arrives in
 * callbacks or fakes, where it is counted.
 */
#include "Root/AppStateFixture.h"

#include "Features/Grid/TileGrid.h"
#include "Features/Tiles/TileRendererRegistry.h"
#include "Features/Tiles/TileView.h"
#include "Model/PanelGeometry.h"
#include "Model/Settings.h"
#include "Platform/NotificationCenter.h"
#include "Views/Feedback/MoreMenuView.h"
#include "Views/Panel/PanelActionView.h"
#include "Views/Panel/PanelChrome.h"
#include "Views/Panel/PanelControlView.h"
#include "Views/Panel/PanelToolbarView.h"
#include "Views/Panel/PanelViewEmpty.h"
#include "Views/Panel/PanelViewToolbar.h"
#include "Views/Panel/ToolbarSlot.h"
#include "Views/Panel/TransferPopover.h"
#include "Views/Shared/DefaultAnimation.h"
#include "Views/Shared/SymbolButton.h"
#include "Views/Transfer/TransferWorkerMenuEntryView.h"
#include "fakes/FakeInteraction.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QParallelAnimationGroup>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

namespace {

class PanelViewsTest : public AppStateTest {
protected:
    // Puts the shelves side by side in the top row, at columns 0, 2, 4 and so on, so two of them
    // make a grid 4 cells wide and 2 high. Storing comes before loading, as loadSet() reads from
    // storage.
    void loadShelves(int count)
    {
        SetBuilder set;
        for (int i = 0; i < count; ++i)
            set.shelf(2 * i, 0, 2, 2);
        set.store(1);
        state->loadSet(1);
    }
};

QStringList symbolsOf(const QList<SymbolButton*>& buttons)
{
    QStringList names;
    for (const SymbolButton* b : buttons)
        names.append(b->symbolName());
    return names;
}

QList<ForegroundStyle> stylesOf(const QList<SymbolButton*>& buttons)
{
    QList<ForegroundStyle> styles;
    for (const SymbolButton* b : buttons)
        styles.append(b->foregroundStyle());
    return styles;
}

} // namespace

TEST_F(PanelViewsTest, TheEmptyViewGivesWayToTheGridWithTheFirstTile)
{
    // Loading set 1 gives the state a data model, here without tiles. The view is built with no
    // callbacks at all and has to do without them.
    state->loadSet(1);
    PanelControlView view(state.get(), {});
    EXPECT_NE(view.emptyView(), nullptr);
    EXPECT_EQ(view.grid(), nullptr);

    // The swap happens within the change to the model, with no event loop in between. Of the empty
    // view and the grid just one exists at a time; the other pointer is null.
    state->dataModel()->addShelfTile(2, 2);
    EXPECT_EQ(view.emptyView(), nullptr);
    ASSERT_NE(view.grid(), nullptr);

    state->dataModel()->removeAllTiles();
    EXPECT_NE(view.emptyView(), nullptr);
    EXPECT_EQ(view.grid(), nullptr);
}

TEST_F(PanelViewsTest, TheControlPanelIsBoundByThePanelSizesAndGrowsFreelyInLayoutMode)
{
    // Outside layout mode the panel is held at its size; in layout mode it may grow while the least size stays.
    EXPECT_EQ(PanelControlView::maximumFor(QSizeF(184, 122), false, true), QSize(184, 148));
    // The 10000 is a bound no panel reaches, so in layout mode the given size no longer limits the
    // growth.
    EXPECT_EQ(PanelControlView::maximumFor(QSizeF(184, 122), true, true), QSize(10000, 10000));
    // The last argument makes a difference of 32 points in height: 210 + 26 = 236 with it, 210 - 6
    // = 204 without.
    EXPECT_EQ(PanelControlView::minimumFor(QSizeF(184, 210), true), QSize(184, 236));
    EXPECT_EQ(PanelControlView::minimumFor(QSizeF(184, 210), false), QSize(184, 204));

    loadShelves(2); // 4 by 2 cells
    PanelControlView view(state.get(), {});
    EXPECT_EQ(view.maximumSize(), QSize(184, 122 + 26));
    // Least and greatest size are equal, which fixes the panel at the size of its grid plus 26
    // points.
    EXPECT_EQ(view.minimumSize(), QSize(184, 122 + 26));
    state->enterLayoutMode();
    EXPECT_EQ(view.maximumSize(), QSize(10000, 10000));
    // Entering layout mode also raises the least height, from 122 + 26 to 210 + 26, while the
    // width stays at 184.
    EXPECT_EQ(view.minimumSize(), QSize(184, 210 + 26));
}

TEST_F(PanelViewsTest, TheOpenSettingsNotificationOpensTheSettingsAndShowingMarksThePanelVisible)
{
    state->loadSet(1);
    int opened = 0;
    PanelControlView::Environment actions;
    actions.openSettings = [&opened] { ++opened; };
    PanelControlView view(state.get(), actions);
    // The notification is delivered inside post(), so the count can be read on the next line.
    NotificationCenter::shared().post(Notifications::openSettings);
    EXPECT_EQ(opened, 1);

    view.show();
    // The flag follows the widget's own showing and hiding; nothing else in this test sets it.
    EXPECT_TRUE(state->controlPanelState()->panelWindowVisible());
    view.hide();
    EXPECT_FALSE(state->controlPanelState()->panelWindowVisible());
}

TEST_F(PanelViewsTest, TheActionPanelTakesItsComputedSizeAndShowsNoGridForAnEmptySet)
{
    state->loadSet(1);
    settle();
    PanelActionView view(state.get());
    EXPECT_EQ(view.grid(), nullptr);
    // Without tiles the panel still has a size of its own, 184 by 156 + 28, rather than shrinking
    // to nothing.
    EXPECT_EQ(view.size(), QSize(184, 156 + 28));

    state->dataModel()->addShelfTile(1, 1);
    view.show();
    settle();
    EXPECT_NE(view.grid(), nullptr);
    // One tile of a single cell makes the panel smaller than the empty one: 96 wide and 24 + 28 =
    // 52 high.
    EXPECT_EQ(view.size(), QSize(96, 24 + 28));
    EXPECT_EQ(view.grid()->pos(), QPoint(4, 4));
    // With this policy neither a click nor the Tab key gives the panel the keyboard focus.
    EXPECT_EQ(view.focusPolicy(), Qt::NoFocus);
}

// A tile added while the action panel is on screen (a folder dropped on the control panel, More > Add > Shelf) shows on
// it and takes drops there, as on the control panel: the grid grows with its tiles.
TEST_F(PanelViewsTest, TheActionPanelShowsAndTakesDropsOnATileAddedWhileItIsShown)
{
    loadShelves(1);
    settle();
    // The registry and the launcher are declared before the view, so they outlive the grid that is
    // given their addresses.
    TileRendererRegistry registry;
    FakeDragLauncher launcher;
    registerTileRenderers(registry, &launcher);
    // Here the panel gets a factory that makes a real TileGrid, which the cast further down relies
    // on. The factory takes the registry and the launcher by reference and may run whenever the
    // panel needs a grid.
    PanelActionView view(state.get(), [&](AppState* s, bool reordering, ViewContext context, QWidget* parent) {
        return new TileGrid(s, &registry, &launcher, TileGrid::Options{context, reordering}, parent);
    });
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    state->dataModel()->addShelfTile(2, 2);
    settle();
    // A new tile is appended to the model, so the last one is the tile just added.
    const Tile added = state->dataModel()->tiles().constLast();
    auto* grid = qobject_cast<TileGrid*>(view.grid());
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->tileView(added.id), nullptr);
    // A tile's geometry is relative to the grid; adding the grid's position gives panel
    // coordinates, in which it can be compared with both the panel's rectangle and the grid's.
    const QRect place = grid->tileView(added.id)->geometry().translated(grid->pos());
    EXPECT_TRUE(view.rect().contains(place)) << "the panel is too small for the added tile";
    EXPECT_TRUE(grid->geometry().contains(place)) << "the grid is too small for the added tile";

    // A drag over the new tile's middle meets that tile, which takes files.
    QWidget* target = view.childAt(place.center());
    // childAt() answers with the innermost widget, which may be a mere label. As Qt does for a
    // drag, the search climbs to the nearest parent that accepts drops, and ends at null when
    // there is none.
    while (target && !target->acceptDrops())
        target = target->parentWidget();
    ASSERT_NE(target, nullptr);
    // The widget found has to be the tile or lie inside it; the grid or the panel behind it would
    // not do.
    EXPECT_TRUE(grid->tileView(added.id)->isAncestorOf(target) || grid->tileView(added.id) == target);
    QMimeData files;
    // The running test program serves as a file that is sure to exist.
    files.setUrls({QUrl::fromLocalFile(QCoreApplication::applicationFilePath())});
    // The event is sent straight to the target, so its position has to be in the target's own
    // coordinates.
    QDragEnterEvent enter(target->mapFrom(&view, place.center()), Qt::CopyAction | Qt::MoveAction, &files,
                          Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
}

// Nine is the last count with a symbol of its own; from ten on it is a plus. A failure outranks
// the count, even with no job left.
TEST(TransferButtonSymbol, CountsJobsUpToNineAndWarnsOnAFailure)
{
    const struct {
        qsizetype jobs;
        bool error;
        const char* symbol;
    } cases[] = {{0, false, "circle"},
                 {1, false, "1.circle"},
                 {9, false, "9.circle"},
                 {10, false, "plus.circle"},
                 {3, true, "exclamationmark.triangle.fill"},
                 {0, true, "exclamationmark.triangle.fill"}};
    for (const auto& c : cases)
        EXPECT_EQ(PanelToolbarView::transferSymbol(c.jobs, c.error), QLatin1String(c.symbol)) << c.jobs;
}

TEST_F(PanelViewsTest, TheToolbarShowsWhatTheFlagsSayAndDoneLeavesLayoutModeOnce)
{
    loadShelves(2);
    PanelToolbarView::Environment actions;
    // A plain button serves as the More menu, since only its visibility matters here.
    actions.makeMoreMenu = [](QWidget* parent) { return new QToolButton(parent); };
    PanelToolbarView bar(state.get(), actions);
    bar.show();
    // isVisible() is true only once the bar itself is shown, hence the show() above. The order is
    // transfer, pin, add, done, more.
    const auto shown = [&bar] {
        return QList<bool>{bar.transferButton()->isVisible(), bar.pinButton()->isVisible(),
                           bar.addMenuButton()->isVisible(), bar.doneButton()->isVisible(),
                           bar.moreMenu()->isVisible()};
    };
    EXPECT_EQ(shown(), (QList<bool>{true, true, false, false, true}));

    state->enterLayoutMode();
    // Layout mode swaps the two groups: transfer, pin and More go, add and Done come.
    EXPECT_EQ(shown(), (QList<bool>{false, false, true, true, false}));

    // Created after entering layout mode, so it counts only what the Done button causes.
    QSignalSpy recalculations(state->controlPanelState(), &ControlPanelState::gridSizeChanged);
    bar.doneButton()->click();
    EXPECT_EQ(shown(), (QList<bool>{true, true, false, false, true}));
    const ControlPanelState* panel = state->controlPanelState();
    EXPECT_FALSE(panel->layoutMode());
    EXPECT_FALSE(panel->showToolbarReorderDone());
    EXPECT_FALSE(panel->showToolbarAddMenu());
    // Done clears several flags but must ask for just one new size.
    EXPECT_EQ(recalculations.count(), 1);
}

TEST_F(PanelViewsTest, OnlyPanelsThreeCellsWideSpreadTheToolbar)
{
    loadShelves(1);
    PanelToolbarView bar(state.get(), {});
    bar.resize(300, 32);
    bar.show();
    state->controlPanelState()->setGridSize({2, 1});
    EXPECT_FALSE(bar.hasFlexibleSpace());
    // A change of the flexible space only posts a layout request; sending the posted events makes
    // the positions below current.
    QCoreApplication::sendPostedEvents();
    // Side by side, 4 points apart, in the middle of the bar.
    EXPECT_EQ(bar.pinButton()->x() - bar.transferButton()->geometry().right() - 1, 4);
    // QRect::right() is the last column inside the rectangle, not the one after it, so this middle
    // is exact to about a pixel. The bar is 300 wide, which puts its middle at 150.
    const int middle = (bar.transferButton()->x() + bar.pinButton()->geometry().right()) / 2;
    EXPECT_NEAR(middle, 150, 3);

    state->controlPanelState()->setGridSize({3, 1});
    EXPECT_TRUE(bar.hasFlexibleSpace());
    QCoreApplication::sendPostedEvents();
    // At three cells the free space goes between the buttons, and the first one moves to the left
    // margin of 4 points.
    EXPECT_EQ(bar.transferButton()->x(), 4);
}

// The bar of a panel two cells wide (a panel of one 2x2 tile) holds the More menu whole, its pull-down arrow too,
// also after the panel was laid out narrower on its way to its size.
TEST_F(PanelViewsTest, TheBarOfAPanelTwoCellsWideShowsTheMoreMenusArrow)
{
    loadShelves(1);
    // A state made only for the menus, apart from the panel's own. It is declared before the view
    // so that it outlives the menu pointing to it.
    ControlPanelState flags;
    const auto makeMore = [&flags](QWidget* parent) {
        MoreMenuView::Environment env;
        env.state = &flags;
        return new MoreMenuView(std::move(env), parent);
    };
    PanelControlView::Environment actions;
    actions.makeMoreMenu = makeMore;
    PanelControlView view(state.get(), actions);
    state->controlPanelState()->setGridSize({2, 1});
    view.show();
    // At 60 points the menu is squeezed; the second pass gives the panel its true width, where the
    // menu must have got its full width back.
    for (const int width : {60, int(PanelGeometry::controlPanelSize({2, 1}).width())}) {
        // Both limits are moved along with the size, because the panel's own limits would
        // otherwise hold it at its computed width.
        view.setMinimumWidth(width);
        view.setMaximumWidth(width);
        view.resize(width, view.height());
        QCoreApplication::sendPostedEvents();
    }
    // A More menu with room to spare asks for the width of its label and its arrow.
    QWidget roomy;
    // The yardstick comes from the same factory under a parent that does not squeeze it.
    const int withArrow = makeMore(&roomy)->sizeHint().width();
    const QWidget* more = view.toolbar()->moreMenu();
    EXPECT_GE(more->width(), withArrow);
    // The wish itself must be unchanged too, or the menu would have kept a smaller one from the
    // narrow pass.
    EXPECT_EQ(more->sizeHint().width(), withArrow);
}

TEST_F(PanelViewsTest, ThePinToggleSetsTheLevelThenTheFlag)
{
    loadShelves(1);
    QList<bool> levels;
    PanelToolbarView::Environment actions;
    // Runs inside the click. At that moment the flag still has its old value, so it must differ
    // from the level asked for; were the flag set first, the two would be equal.
    actions.setFloating = [&](bool floating) {
        levels.append(floating);
        EXPECT_NE(state->controlPanelState()->pinned(), floating) << "the level changes before the flag";
    };
    PanelToolbarView bar(state.get(), actions);
    bar.pinButton()->click();
    EXPECT_TRUE(state->controlPanelState()->pinned());
    EXPECT_EQ(bar.pinButton()->symbolName(), QStringLiteral("pin.fill"));
    bar.pinButton()->click();
    EXPECT_FALSE(state->controlPanelState()->pinned());
    EXPECT_EQ(bar.pinButton()->symbolName(), QStringLiteral("pin"));
    // Each click calls back once, with the new level: on, then off.
    EXPECT_EQ(levels, (QList<bool>{true, false}));
}

TEST_F(PanelViewsTest, ThePopoverListsEveryJobAndOpeningClearsTheFailureMark)
{
    loadShelves(1);
    PanelToolbarView bar(state.get(), {});
    bar.setShowingPopover(true);
    ASSERT_NE(bar.popover(), nullptr);
    // isVisibleTo() asks whether the label would show along with its popover, so the answer does
    // not depend on the popover being on screen.
    EXPECT_TRUE(bar.popover()->messageLabel()->isVisibleTo(bar.popover()));
    EXPECT_EQ(bar.popover()->messageLabel()->text(),
              QStringLiteral("Progress of file transfers to external drives will show up here"));
    bar.setShowingPopover(false);

    QTemporaryDir target;
    const QString destination = target.path() + QLatin1Char('/');
    // The sources do not exist, so nothing is really copied, but each start still adds a job to
    // the list, and the list is what the popover shows.
    for (int i = 0; i < 2; ++i)
        state->transferJobs()->startTransfer({target.path() + QStringLiteral("/missing%1").arg(i)}, destination,
                                             QUuid(), DragOperation::copy, TransferWorkerValidationType::Size,
                                             TransferPlacement::append);
    // Set by hand, so the test need not wait for a job to fail of itself.
    state->transferJobs()->setTransferWorkerError(true);
    EXPECT_EQ(bar.transferButton()->symbolName(), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_TRUE(bar.transferButton()->tint().has_value());

    bar.setShowingPopover(true);
    // Opening takes the failure mark away, and the symbol goes back to the number of jobs, two.
    EXPECT_FALSE(state->transferJobs()->transferWorkerError());
    EXPECT_EQ(bar.transferButton()->symbolName(), QStringLiteral("2.circle"));
    const QList<TransferWorkerMenuEntryView*> rows = bar.popover()->rows();
    ASSERT_EQ(rows.size(), 2);
    // The rows follow the order of the job list, not merely its length.
    EXPECT_EQ(rows[0]->worker(), state->transferJobs()->transferWorkers()[0]);
    EXPECT_EQ(rows[1]->worker(), state->transferJobs()->transferWorkers()[1]);
    EXPECT_FALSE(bar.popover()->messageLabel()->isVisibleTo(bar.popover()));

    // A job added while the popover is open gets its row.
    state->transferJobs()->startTransfer({target.path() + QStringLiteral("/missing9")}, destination, QUuid(),
                                         DragOperation::copy, TransferWorkerValidationType::Size,
                                         TransferPlacement::front);
    // The job was placed at the front, so its row has to be put in first rather than added at the
    // end.
    EXPECT_EQ(bar.popover()->rows().size(), 3);
    EXPECT_EQ(bar.popover()->rows().first()->worker(), state->transferJobs()->transferWorkers().first());

    // Jobs added while it is open make the list taller until it scrolls; its scroll bar stands beside the rows, not
    // over their right edge.
    auto* list = bar.popover()->findChild<QScrollArea*>(QStringLiteral("TransferPopoverList"));
    ASSERT_NE(list, nullptr);
    // The height with three rows is the measure for the growth: five more jobs make eight rows.
    const int threeRows = list->height();
    for (int i = 0; i < 5; ++i)
        state->transferJobs()->startTransfer({target.path() + QStringLiteral("/more%1").arg(i)}, destination, QUuid(),
                                             DragOperation::copy, TransferWorkerValidationType::Size,
                                             TransferPlacement::append);
    EXPECT_GT(list->height(), threeRows);
    // The scroll bar turns up only after the event loop has laid the list out again, so it is
    // waited for before the rows' edges are measured.
    ASSERT_TRUE(waitUntil([list] { return list->verticalScrollBar()->isVisibleTo(list); })); // the new rows show
    // right() is the last column a row covers, so a row as wide as the viewport ends at width - 1.
    for (TransferWorkerMenuEntryView* row : bar.popover()->rows())
        EXPECT_LE(row->geometry().right(), list->viewport()->width() - 1);
    bar.setShowingPopover(false);
    // Lets the jobs come to their end before the temporary folder and the state they work with go
    // away. The result is not checked, as this is tidying up and not part of the test.
    waitUntil([this] {
        for (TransferWorker* job : state->transferJobs()->transferWorkers())
            if (job->status() != TransferWorkerStatus::Finished)
                return false;
        return true;
    });
}

TEST_F(PanelViewsTest, TheCompactToolbarShapesTheSetControlByWidth)
{
    SetBuilder set;
    set.shelf(0, 0);
    // Set 3 is neither the first nor the last, so the emphasis on the current set cannot be
    // mistaken for a default.
    set.store(3);
    state->loadSet(3);
    int hides = 0;
    PanelViewToolbar bar(state.get(), [&hides] { ++hides; });
    const auto t = ForegroundStyle::tertiary;
    const auto p = ForegroundStyle::primary;

    const struct {
        int width;
        QStringList symbols;
        QList<ForegroundStyle> styles;
    } cases[] = {
        {1, {"3.square"}, {p}},
        {2, {"chevron.left", "3.square", "chevron.right"}, {t, p, t}},
        {4, {"1.square", "2.square", "3.square", "4.square"}, {t, t, p, t}},
    };
    // One cell has room for the current set only, two for an arrow on each side of it, four for
    // all the sets. The primary style marks the current set, and the rest are tertiary.
    for (const auto& c : cases) {
        state->controlPanelState()->setGridSize({c.width, 1});
        EXPECT_EQ(symbolsOf(bar.setButtons()), c.symbols) << c.width;
        EXPECT_EQ(stylesOf(bar.setButtons()), c.styles) << c.width;
    }
    // The same width written again (every showing of the panel does) keeps the buttons; another set does not.
    const QList<SymbolButton*> before = bar.setButtons();
    // Only the height changes. Comparing the pointers shows that the very same buttons are still
    // there and were not built anew.
    state->controlPanelState()->setGridSize({4, 2});
    EXPECT_EQ(bar.setButtons(), before);
    state->loadSet(1);
    // Now the first button is emphasised, as set 1 is current.
    EXPECT_EQ(stylesOf(bar.setButtons()), (QList<ForegroundStyle>{p, t, t, t}));

    bar.closeButton()->click();
    EXPECT_EQ(hides, 1);
}

TEST_F(PanelViewsTest, TheSetControlWrapsAroundAndWithoutAModelShowsSetOneUnemphasised)
{
    {
        // No set has been loaded yet, so this bar has no data model. The block ends its life
        // before the set is loaded below.
        PanelViewToolbar bare(state.get(), {});
        state->controlPanelState()->setGridSize({1, 1});
        EXPECT_EQ(symbolsOf(bare.setButtons()), QStringList{QStringLiteral("1.square")});
        state->controlPanelState()->setGridSize({3, 1});
        // Three cells already bring all four set buttons. None is primary, because without a model
        // no set is the current one.
        EXPECT_EQ(stylesOf(bare.setButtons()), QList<ForegroundStyle>(4, ForegroundStyle::tertiary));
    }

    state->loadSet(1);
    PanelViewToolbar bar(state.get(), {});
    state->controlPanelState()->setGridSize({2, 1});
    bar.setButtons().first()->click(); // chevron.left
    // The click changes the set and may replace the buttons, so the list is asked for again
    // afterwards instead of being kept.
    settle();
    // One step left of set 1 is set 4, and one step right of set 4 is set 1 again.
    EXPECT_EQ(state->dataModel()->set(), 4);
    bar.setButtons().last()->click(); // chevron.right
    settle();
    EXPECT_EQ(state->dataModel()->set(), 1);
}

TEST_F(PanelViewsTest, TheFullToolbarSlidesOutThroughTheBottomEdgeAndBackInWhileFading)
{
    state->loadSet(1);
    ControlPanelState* panel = state->controlPanelState();
    ASSERT_TRUE(panel->showToolbar());
    PanelControlView view(state.get(), {});
    // The panel has to be on screen, as a hidden one takes the change without an animation.
    view.show();
    ToolbarSlot* slot = view.toolbarSlot();
    QWidget* toolbar = view.toolbar();
    const int height = PanelChrome::toolbarHeight;
    const QSize withToolbar = view.maximumSize();
    // Half the time stands for half the way, which holds as long as the easing curve passes 0.5 at
    // its middle.
    const int half = DefaultAnimation::durationMs / 2;

    panel->setShowToolbar(false);
    ASSERT_EQ(slot->transition()->state(), QAbstractAnimation::Running);
    // No event loop runs in between, so the animation moves only when its time is set here and the
    // values read after it are exact.
    slot->transition()->setCurrentTime(half);
    EXPECT_EQ(toolbar->y(), height / 2);
    EXPECT_NEAR(slot->toolbarOpacity(), 0.5, 0.01);
    EXPECT_EQ(view.maximumSize(), withToolbar) << "the room stays while the toolbar slides out";
    slot->transition()->setCurrentTime(DefaultAnimation::durationMs);
    // Only at the end of the animation does the slot give up its room and hide, and the panel's
    // greatest height shrinks by the height of the toolbar.
    EXPECT_FALSE(slot->occupiesRoom());
    EXPECT_FALSE(slot->isVisible());
    EXPECT_EQ(view.maximumSize(), withToolbar - QSize(0, height));

    panel->setShowToolbar(true);
    EXPECT_EQ(view.maximumSize(), withToolbar) << "the room comes first, then the toolbar slides into it";
    // The toolbar starts one full height down, outside the slot, and fully transparent. The order
    // is the reverse of sliding out.
    EXPECT_EQ(toolbar->y(), height);
    EXPECT_EQ(slot->toolbarOpacity(), 0.0);
    slot->transition()->setCurrentTime(half);
    EXPECT_EQ(toolbar->y(), height / 2);
    EXPECT_NEAR(slot->toolbarOpacity(), 0.5, 0.01);

    // Turned off again half way in: it goes back from where it got to.
    panel->setShowToolbar(false);
    // The turn keeps the place reached so far; starting the way out from 0 would make the toolbar
    // jump.
    EXPECT_EQ(toolbar->y(), height / 2);
    slot->transition()->setCurrentTime(DefaultAnimation::durationMs);
    EXPECT_FALSE(slot->occupiesRoom());

    // A panel off screen takes the change at once.
    view.hide();
    // With nobody to see it, the transition is skipped and the end values hold at once: the room
    // taken, the toolbar at the top and opaque.
    panel->setShowToolbar(true);
    EXPECT_NE(slot->transition()->state(), QAbstractAnimation::Running);
    EXPECT_TRUE(slot->occupiesRoom());
    EXPECT_EQ(toolbar->y(), 0);
    EXPECT_EQ(slot->toolbarOpacity(), 1.0);
}

namespace {

// Sends one drop of `urls` to `target`; answers whether it was accepted and with which action.
std::pair<bool, Qt::DropAction> drop(QWidget* target, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    // A drop follows an enter in Qt, so the target gets that event first and can set its hover
    // state. The drop is sent whatever the answer to the enter was.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent dropEvent(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drop arrives as a move, so a copy in the answer can only come from the target having
    // changed it.
    dropEvent.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(target, &dropEvent);
    return {dropEvent.isAccepted(), dropEvent.dropAction()};
}

} // namespace

TEST_F(PanelViewsTest, DroppedFoldersBecomeTilesAndADropWithoutOneIsRefused)
{
    state->loadSet(1);
    QTemporaryDir root;
    // The markup in this name has to survive as plain characters up to the folder's URL.
    const QString a = root.filePath(QStringLiteral("Alpha <b>Docs</b>"));
    const QString b = root.filePath(QStringLiteral("Beta"));
    const QString file = root.filePath(QStringLiteral("notes.txt"));
    QDir().mkpath(a);
    QDir().mkpath(b);
    // Creates the file, so that it is refused for not being a folder and not for being missing.
    QFile(file).open(QIODevice::WriteOnly);
    PanelViewEmpty view(state.get());

    // Each URL fails for a reason of its own: a plain file, a web address, a folder that does not
    // exist and a relative path.
    const auto [refused, refusedAction] =
        drop(view.dropTarget(),
             {QUrl::fromLocalFile(file), QUrl(QStringLiteral("https://example.com/folder/")),
              QUrl::fromLocalFile(root.filePath(QStringLiteral("gone"))), QUrl(QStringLiteral("file:relative/path"))});
    EXPECT_FALSE(refused);
    // A refused drop ends the hover state as well.
    EXPECT_FALSE(view.hovered());
    EXPECT_TRUE(state->dataModel()->tiles().isEmpty());

    // The file between the two folders is skipped without spoiling the drop, and the folders keep
    // the order in which they were dropped.
    const auto [accepted, action] =
        drop(view.dropTarget(), {QUrl::fromLocalFile(a), QUrl::fromLocalFile(file), QUrl::fromLocalFile(b)});
    EXPECT_TRUE(accepted);
    EXPECT_EQ(action, Qt::CopyAction) << "the source must never delete what it dragged here";
    const QList<FolderTilePtr>& folders = state->dataModel()->folderTiles();
    ASSERT_EQ(folders.size(), 2);
    // The URLs came without a trailing slash, and the tiles hold them with one.
    EXPECT_EQ(folders[0]->url(), QUrl::fromLocalFile(a + QLatin1Char('/')));
    EXPECT_EQ(folders[1]->url(), QUrl::fromLocalFile(b + QLatin1Char('/')));
    const QList<Tile>& tiles = state->dataModel()->tiles();
    EXPECT_EQ(tiles[0].size, (TileSize{2, 2}));
    EXPECT_EQ(tiles[0].position, (TilePosition{0, 0}));
    // The first tile covers rows 0 and 1, so the second starts at row 2.
    EXPECT_EQ(tiles[1].position, (TilePosition{0, 2}));
}

TEST_F(PanelViewsTest, TheAddButtonAsksForAFolderOnlyWithASet)
{
    {
        // Without a loaded set there is no model to add a folder to, so the click must not open
        // the chooser.
        PanelViewEmpty bare(state.get());
        bare.addButton()->click();
        EXPECT_EQ(fakes.fileChooser->folderRequests, 0);
        // The message is plain text, whatever it holds.
        EXPECT_EQ(bare.messageLabel()->textFormat(), Qt::PlainText);
    }
    state->loadSet(1);
    PanelViewEmpty view(state.get());
    view.addButton()->click();
    EXPECT_EQ(fakes.fileChooser->folderRequests, 1);
    QTemporaryDir folder;
    // The tile is added when the answer arrives, not at the click.
    fakes.fileChooser->answerFolder(QUrl::fromLocalFile(folder.path() + QLatin1Char('/')));
    ASSERT_EQ(state->dataModel()->tiles().size(), 1);
    EXPECT_EQ(state->dataModel()->tiles().first().size, (TileSize{2, 2}));
}

namespace {

// The drop layer's own painting over white, without the message and button on it.
QColor paintedAt(QWidget* layer, QPoint at)
{
    QImage image(layer->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // The empty flags leave out the defaults, which would also draw the window background and the
    // child widgets. What remains is what the layer paints itself.
    layer->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image.pixelColor(at);
}

} // namespace

TEST_F(PanelViewsTest, TheSquareDropAreaFadesItsOutlineInAndOutAndDropsItAtOnce)
{
    state->loadSet(1);
    PanelViewEmpty view(state.get());
    view.show();
    DragHandlerView* area = view.dropTarget();
    // 184 square on a view 176 high: 4 points past its top and bottom edges.
    EXPECT_EQ(view.size(), QSize(184, 176));
    EXPECT_EQ(area->geometry(), QRect(0, -4, 184, 184));

    QMimeData data;
    // The temporary folder exists on any system, so the drag carries a folder that the area takes.
    data.setUrls({QUrl::fromLocalFile(QDir::tempPath())});
    const auto enter = [&] {
        QDragEnterEvent event(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &event);
    };
    // Half way down the square of 184 points and 30 in from the left: within the fill and away
    // from the outline.
    const QPoint inFill(30, 92);
    // Only the red channel is compared. With black text it is 0, and the fill over white comes to
    // 255 * 0.8 = 204.
    const int text = view.palette().color(QPalette::WindowText).red();

    enter();
    EXPECT_TRUE(view.hovered());
    EXPECT_EQ(area->outlineOpacity(), 0.0) << "the outline fades in, it does not appear at once";
    ASSERT_EQ(area->fade()->state(), QAbstractAnimation::Running);
    // The test sets the time itself, so the half-way value does not depend on the speed of the
    // machine.
    area->fade()->setCurrentTime(DefaultAnimation::durationMs / 2);
    EXPECT_NEAR(area->outlineOpacity(), 0.5, 0.01);
    area->fade()->setCurrentTime(DefaultAnimation::durationMs);
    EXPECT_EQ(area->outlineOpacity(), 1.0);
    // The fill: the text colour at a fifth over what lies below.
    EXPECT_NEAR(paintedAt(area, inFill).red(), 255 * 0.8 + text * 0.2, 2);

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(area, &leave);
    EXPECT_FALSE(view.hovered());
    EXPECT_EQ(area->outlineOpacity(), 1.0) << "the outline fades out";
    area->fade()->setCurrentTime(DefaultAnimation::durationMs);
    EXPECT_EQ(area->outlineOpacity(), 0.0);
    // Pure white shows that the fill has faded along with the outline.
    EXPECT_EQ(paintedAt(area, inFill), QColor(Qt::white));

    // A drop takes the outline away without a fade.
    enter();
    // The outline is brought to full strength first; only then does a 0.0 right after the drop
    // show that it went at once.
    area->fade()->setCurrentTime(DefaultAnimation::durationMs);
    QDropEvent dropEvent(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &dropEvent);
    EXPECT_FALSE(view.hovered());
    EXPECT_EQ(area->outlineOpacity(), 0.0);
    // The fade must not be running either, or it would go on changing the outline after the drop.
    EXPECT_NE(area->fade()->state(), QAbstractAnimation::Running);
}
