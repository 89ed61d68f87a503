/*
 * Checks the state objects behind the control and action panels: their starting values, which
 * writes send a signal, and how a grab point becomes whole cells. These tests work on bare objects
 * and count signals with QSignalSpy. The layout mode test goes through AppState instead, which
 * changes the toolbar flags of its ControlPanelState one after another and then announces a new
 * panel size. The last test covers the raw and JSON forms of Area and two defaults.
 */
#include "Root/AppStateFixture.h"

#include "Model/ActionPanelState.h"
#include "Model/Area.h"
#include "Model/ControlPanelState.h"
#include "Model/ViewContext.h"

#include <QSignalSpy>

TEST(ControlPanelStateTest, StartsWithAnEmptyGridAndTheNormalToolbar)
{
    ControlPanelState s;
    // An empty grid keeps its width of four columns and only has no rows.
    EXPECT_EQ(s.gridSize().width, 4);
    EXPECT_EQ(s.gridSize().height, 0);
    EXPECT_EQ(s.requiredGridSize().height, 0);
    EXPECT_FALSE(s.layoutMode());
    EXPECT_TRUE(s.showToolbar() && s.showToolbarPin() && s.showToolbarEditLayout() && s.showToolbarProgressCircle()
                && s.showToolbarMenu() && s.allowTranslucentBackground());
    EXPECT_FALSE(s.showToolbarReorderDone() || s.showToolbarAddMenu() || s.pinned() || s.panelWindowVisible());
    ActionPanelState a;
    EXPECT_EQ(a.gridSize().width, 4);
    EXPECT_EQ(a.gridSize().height, 0);
    EXPECT_FALSE(a.panelWindowVisible() || a.panelWindowVisibleOverTab());
}

TEST(ControlPanelStateTest, ValuesWithoutEqualityNotifyOnEveryWrite)
{
    ControlPanelState s;
    // Each property below is written twice with equal values. Grid size and hovered cell signal
    // both writes, while layout mode and the active tile signal only the first.
    QSignalSpy grid(&s, &ControlPanelState::gridSizeChanged);
    QSignalSpy layout(&s, &ControlPanelState::layoutModeChanged);
    QSignalSpy hovered(&s, &ControlPanelState::activeHoveredChanged);
    QSignalSpy active(&s, &ControlPanelState::activeChanged);
    s.setGridSize({3, 2});
    s.setGridSize({3, 2});
    s.setLayoutMode(true);
    s.setLayoutMode(true);
    s.setActiveHovered(TileGridCoordinate{1, 1});
    s.setActiveHovered(TileGridCoordinate{1, 1});
    Tile tile = makeTile(0, 0);
    s.setActive(tile);
    tile.position = {5, 5}; // another copy of the same tile
    // Tiles compare by id, so the moved copy counts as equal and sends no signal, yet it replaces
    // the stored one. A listener on activeChanged alone would not learn of the new position.
    s.setActive(tile);
    EXPECT_EQ(grid.count(), 2);
    EXPECT_EQ(layout.count(), 1);
    EXPECT_EQ(hovered.count(), 2);
    EXPECT_EQ(active.count(), 1);
    EXPECT_EQ(s.active()->position.x, 5) << "an equal value is still stored";

    ActionPanelState a;
    QSignalSpy actionGrid(&a, &ActionPanelState::gridSizeChanged);
    QSignalSpy visible(&a, &ActionPanelState::panelWindowVisibleChanged);
    a.setGridSize({2, 1});
    a.setGridSize({2, 1});
    // The flag starts out false, so this write changes nothing and stays silent, unlike the
    // repeated grid size.
    a.setPanelWindowVisible(false);
    EXPECT_EQ(actionGrid.count(), 2);
    EXPECT_EQ(visible.count(), 0);
}

TEST(ControlPanelStateTest, GrabOffsetTakesWholeCellsAndNotifiesNobody)
{
    ControlPanelState s;
    QSignalSpy any(&s, &ControlPanelState::activeHoveredChanged);
    // The offset is divided by the cell size and cut down, not rounded: 50 / 44 gives 1 and 10 /
    // 44 gives 0. Below, 87.9 / 44 is almost 2 and still gives 1.
    s.setActiveGrabOffset(QPointF(50, 10), 44);
    ASSERT_TRUE(s.activeGrabOffset().has_value());
    EXPECT_EQ(s.activeGrabOffset()->x, 1);
    EXPECT_EQ(s.activeGrabOffset()->y, 0);
    s.setActiveGrabOffset(QPointF(43.9, 87.9), 44);
    EXPECT_EQ(s.activeGrabOffset()->x, 0);
    EXPECT_EQ(s.activeGrabOffset()->y, 1);
    EXPECT_EQ(any.count(), 0);
}

TEST_F(AppStateTest, LayoutModeSwitchWritesThePresetInOrderThenResizes)
{
    SetBuilder set;
    set.shelf(0, 0);
    set.store(1);
    state->loadSet(1);
    ControlPanelState* s = state->controlPanelState();
    QStringList order;
    // All signals append to one list, because separate spies would count them but not show their
    // order relative to each other.
    const auto track = [&](auto signal, const char* name) {
        QObject::connect(s, signal, [&order, name] { order.append(QString::fromLatin1(name)); });
    };
    track(&ControlPanelState::layoutModeChanged, "layoutMode");
    track(&ControlPanelState::showToolbarReorderDoneChanged, "reorderDone");
    track(&ControlPanelState::showToolbarPinChanged, "pin");
    track(&ControlPanelState::showToolbarProgressCircleChanged, "progress");
    track(&ControlPanelState::showToolbarMenuChanged, "menu");
    track(&ControlPanelState::showToolbarAddMenuChanged, "addMenu");
    QObject::connect(state.get(), &AppState::controlPanelSizeChanged, [&order] { order.append("size"); });
    // The toolbar as a whole stays visible in both modes, so this signal must not fire at either
    // switch.
    QSignalSpy untouched(s, &ControlPanelState::showToolbarChanged);

    state->enterLayoutMode();
    // The size comes last, so whoever reacts to it finds all the toolbar flags already in their
    // new state.
    EXPECT_EQ(order, (QStringList{"layoutMode", "reorderDone", "pin", "progress", "menu", "addMenu", "size"}));
    EXPECT_TRUE(s->layoutMode() && s->showToolbarReorderDone() && s->showToolbarAddMenu());
    EXPECT_FALSE(s->showToolbarPin() || s->showToolbarProgressCircle() || s->showToolbarMenu());

    order.clear();
    state->enterLayoutMode();
    EXPECT_TRUE(order.isEmpty()) << "entering twice changes nothing";

    state->leaveLayoutMode();
    // Leaving writes the flags in the same order as entering, not in reverse, and again ends with
    // the size.
    EXPECT_EQ(order, (QStringList{"layoutMode", "reorderDone", "pin", "progress", "menu", "addMenu", "size"}));
    EXPECT_FALSE(s->layoutMode() || s->showToolbarReorderDone() || s->showToolbarAddMenu());
    EXPECT_TRUE(s->showToolbarPin() && s->showToolbarProgressCircle() && s->showToolbarMenu());
    EXPECT_EQ(untouched.count(), 0);
}

TEST(AreaTest, RawValuesAndDefaults)
{
    EXPECT_EQ(areaFromRaw(0), Area::left);
    EXPECT_EQ(areaFromRaw(1), Area::right);
    EXPECT_FALSE(areaFromRaw(2).has_value());
    EXPECT_FALSE(areaFromRaw(-1).has_value());
    EXPECT_EQ(areaFromJson(toJson(Area::right)), Area::right);
    // A fraction is not cut down to 0, and the text "0" is not read as a number. Either would
    // otherwise pass for the left area.
    EXPECT_FALSE(areaFromJson(QJsonValue(0.5)).has_value());
    EXPECT_FALSE(areaFromJson(QJsonValue(QStringLiteral("0"))).has_value());
    EXPECT_EQ(defaultArea, Area::left);
    EXPECT_EQ(defaultViewContext, ViewContext::control);
}
