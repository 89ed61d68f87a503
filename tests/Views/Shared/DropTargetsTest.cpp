// Every drop target of both panel generations, driven by the same drags: what enters, what the source hears and
// which drops are accepted.
#include "Features/SubfolderMenu/DirectoryMenuRows.h"
#include "Features/SubfolderMenu/DirectoryMenuScrollerView.h"
#include "Features/Tiles/TileDropView.h"
#include "Legacy/DirectoryPanelRow.h"
#include "Legacy/LegacyFixture.h"
#include "Legacy/StashDropTarget.h"
#include "Legacy/SubDirectoryIndicator.h"
#include "Platform/NotificationCenter.h"
#include "Root/DataModel.h"
#include "Views/Panel/PanelViewEmpty.h"
#include "Views/Tabs/DropTabView.h"
#include "fakes/FakeDirectoryMenu.h"
#include "fakes/FakeTileService.h"

#include <QCursor>
#include <QDir>
#include <QDropEvent>
#include <QStringListModel>

namespace {

struct Target {
    const char* name;
    QWidget* receiver;
    QPoint at;
    bool takesDrags; // a drag of local files enters
    bool takesDrops; // and its drop is handed over
};

struct Drag {
    const char* name;
    Qt::DropActions possible;
    bool localFiles;
    Qt::DropAction answer; // what the source hears, while the drag moves and at the drop
};

class DropTargetsTest : public LegacyTest {
protected:
    void SetUp() override
    {
        LegacyTest::SetUp();
        // Copies leave every dragged folder in place for the next drag.
        Settings::defaultAction.write(SettingDefaultAction::copy);
        Sandbox::shared().storeBookmark(record->url());
        state.loadSet(1);
        state.dataModel()->addShelfTile(1, 1);
        shelfId = state.dataModel()->stashTiles().first()->id().toString(QUuid::WithoutBraces).toUpper();
    }
    void TearDown() override
    {
        EXPECT_TRUE(transfersFinished());
        LegacyTest::TearDown();
    }

    // A folder of its own for each drag, holding one file.
    std::unique_ptr<QMimeData> dragData(bool localFiles)
    {
        if (!localFiles)
            return mime({QUrl(QStringLiteral("https://example.org/a.txt"))});
        const QString name = QStringLiteral("drags/d%1").arg(++drags);
        folder(name);
        file(name + QStringLiteral("/a.txt"));
        return mime({folder(name)});
    }

    QString shelfId;
    int drags = 0;
};

} // namespace

TEST_F(DropTargetsTest, EveryTargetAnswersTheSourceByOneRuleAndAcceptsOnlyWhatItHandedOver)
{
    auto service = std::make_shared<FakeTileService>();
    TileDropController::Environment tileOptions;
    tileOptions.modifiers = [] { return Qt::KeyboardModifiers(); };
    TileDropController tileController(service, {}, tileOptions);
    TileDropView tile(&tileController);

    QStringListModel rowModel({QStringLiteral("Beta")});
    QList<QUrl> rowDrops;
    DirectoryMenuRows rows({[] { return Qt::KeyboardModifiers(); },
                            [&](int, const DropPayload& payload) {
                                rowDrops += payload.urls();
                                return true;
                            }});
    rows.setModel(&rowModel);
    rows.resize(200, 66);
    FakeClock menuClock;
    DirectoryMenuScrollerView scroller(DirectoryMenuScrollerView::Direction::down, menuClock.makeTimer());

    DirectoryPanelListItemFull earlierRow(record, folder(QStringLiteral("fav/Sub")), QStringLiteral("Sub"), false, env);
    SubDirectoryIndicatorView earlierIndicator(record, record->url(), env);
    DroppableViewCoordinator shelfCoordinator(&state, shelfId, true);
    DoppableView earlierShelf(&shelfCoordinator);
    PanelViewEmpty empty(&state);
    DropTabView tab(Area::left);
    for (QWidget* w : std::initializer_list<QWidget*>{&tile, &rows, &scroller, &earlierRow, &earlierIndicator,
                                                      &earlierShelf, &empty, &tab})
        w->show();

    const QPoint onRow = rows.visualRect(rowModel.index(0, 0)).center();
    const Target targets[] = {
        {"tile", &tile, {10, 10}, true, true},
        {"subfolder row", rows.viewport(), onRow, true, true},
        {"subfolder scroller", &scroller, {5, 5}, true, false},
        {"earlier row", &earlierRow, {5, 5}, true, true},
        {"earlier indicator", &earlierIndicator, {5, 5}, true, true},
        {"earlier shelf", &earlierShelf, {5, 5}, true, true},
        {"empty panel", empty.dropTarget(), {20, 20}, true, true},
        {"edge tab", &tab, {2, 2}, false, false},
    };
    const Drag dragsToTry[] = {
        {"copy only", Qt::CopyAction, true, Qt::CopyAction},
        {"move only", Qt::MoveAction, true, Qt::MoveAction},
        {"copy or move", Qt::CopyAction | Qt::MoveAction, true, Qt::CopyAction},
        {"no local files", Qt::CopyAction | Qt::MoveAction, false, Qt::IgnoreAction},
    };
    for (const Target& target : targets) {
        for (const Drag& drag : dragsToTry) {
            const std::string what = std::string(target.name) + ", " + drag.name;
            const auto data = dragData(drag.localFiles);
            const bool enters = target.takesDrags && drag.localFiles;
            QDragEnterEvent enter(target.at, drag.possible, data.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target.receiver, &enter);
            EXPECT_EQ(enter.isAccepted(), enters) << what;
            QDragMoveEvent move(target.at, drag.possible, data.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target.receiver, &move);
            EXPECT_EQ(move.isAccepted(), enters) << what;
            if (enters) {
                EXPECT_EQ(enter.dropAction(), drag.answer) << what;
                EXPECT_EQ(move.dropAction(), drag.answer) << what;
            }
            QDropEvent drop(target.at, drag.possible, data.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target.receiver, &drop);
            EXPECT_EQ(drop.isAccepted(), enters && target.takesDrops) << what;
            if (drop.isAccepted()) {
                EXPECT_EQ(drop.dropAction(), drag.answer) << what;
            }
        }
    }
    // Each drop went where its target sends it.
    EXPECT_EQ(service->drops.size(), 3);
    EXPECT_EQ(rowDrops.size(), 3);
    EXPECT_EQ(state.dataModel()->folderTiles().size(), 3);
    EXPECT_EQ(state.dataModel()->stashTiles().first()->stashedFiles().size(), 3);
}

TEST_F(DropTargetsTest, ADropWhoseFilesVanishedSinceTheEntryStillReachesTheTileAndTheRowAndIsRefused)
{
    // A real service answers an empty drop with a refusal, after closing the menu and hiding the action panel.
    auto service = std::make_shared<FakeTileService>();
    service->acceptDrops = false;
    TileDropController::Environment tileOptions;
    tileOptions.modifiers = [] { return Qt::KeyboardModifiers(); };
    TileDropController tileController(service, {}, tileOptions);
    TileDropView tile(&tileController);

    QStringListModel rowModel({QStringLiteral("Beta")});
    QList<DropPayload> rowDrops;
    DirectoryMenuRows rows({[] { return Qt::KeyboardModifiers(); },
                            [&](int, const DropPayload& payload) {
                                rowDrops += payload;
                                return false;
                            }});
    rows.setModel(&rowModel);
    rows.resize(200, 66);
    tile.show();
    rows.show();

    const std::pair<QWidget*, QPoint> targets[] = {{&tile, {10, 10}},
                                                   {rows.viewport(), rows.visualRect(rowModel.index(0, 0)).center()}};
    for (const auto& [receiver, at] : targets) {
        const auto data = dragData(true);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(receiver, &enter);
        ASSERT_TRUE(enter.isAccepted());
        ASSERT_TRUE(QDir(data->urls().first().toLocalFile()).removeRecursively());
        QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(receiver, &drop);
        EXPECT_FALSE(drop.isAccepted());
    }
    ASSERT_EQ(service->drops.size(), 1);
    EXPECT_TRUE(service->drops.first().paths.isEmpty());
    ASSERT_EQ(rowDrops.size(), 1);
    EXPECT_TRUE(rowDrops.first().paths.isEmpty());
}

// A drag that leaves a target while the pointer is still over it has not moved on: its source cancelled it there
// (Escape), and the program hears it once. One that leaves because the pointer went elsewhere is no cancel.
TEST_F(DropTargetsTest, ADragThatLeavesWhileThePointerStaysOverTheTargetWasCancelledThere)
{
    auto service = std::make_shared<FakeTileService>();
    TileDropController tileController(service, {}, {});
    TileDropView tile(&tileController);
    tile.setGeometry(20, 20, 80, 80);
    QStringListModel rowModel({QStringLiteral("Beta")});
    DirectoryMenuRows rows({[] { return Qt::KeyboardModifiers(); }, [](int, const DropPayload&) { return true; }});
    rows.setModel(&rowModel);
    rows.setGeometry(300, 300, 200, 66);
    tile.show();
    rows.show();
    int cancels = 0;
    NotificationCenter::shared().observe(Notifications::dragCancelled, &tile, [&](const QVariant&) { ++cancels; });

    const std::pair<QWidget*, QPoint> targets[] = {{&tile, {10, 10}},
                                                   {rows.viewport(), rows.visualRect(rowModel.index(0, 0)).center()}};
    for (const auto& [receiver, at] : targets) {
        for (const bool pointerStays : {false, true}) {
            const auto data = dragData(true);
            QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(receiver, &enter);
            ASSERT_TRUE(enter.isAccepted());
            QCursor::setPos(pointerStays ? receiver->mapToGlobal(at) : receiver->mapToGlobal(QPoint(-500, -500)));
            cancels = 0;
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(receiver, &leave);
            EXPECT_EQ(cancels, pointerStays ? 1 : 0) << receiver->objectName().toStdString() << pointerStays;
        }
    }
    // A leave without an entry (a drag the target refused) tells nothing.
    QDragLeaveEvent stray;
    QCoreApplication::sendEvent(&tile, &stray);
    EXPECT_EQ(cancels, 1);
}

// A window of ours over the target's edge (a subfolder menu beside its tile) hides the target where it covers it, but
// only while the desktop stacks it above the target's window: a drag leaving for it there moved on.
TEST_F(DropTargetsTest, AWindowOfOursStackedAboveTheTargetHidesItFromTheLeavingDrag)
{
    auto service = std::make_shared<FakeTileService>();
    TileDropController tileController(service, {}, {});
    TileDropView tile(&tileController);
    tile.setGeometry(20, 20, 80, 80);
    QWidget cover(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    cover.setGeometry(90, 20, 200, 80); // over the tile's right edge, 10 wide
    tile.show();
    cover.show();
    int cancels = 0;
    NotificationCenter::shared().observe(Notifications::dragCancelled, &tile, [&](const QVariant&) { ++cancels; });
    const auto leaveAt = [&](const QPoint& global) {
        const auto data = dragData(true);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&tile, &enter);
        QCursor::setPos(global);
        cancels = 0;
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&tile, &leave);
        return cancels;
    };

    const struct {
        QList<quintptr> stacked; // the lowest first
        QPoint at;
        int cancels;
    } cases[] = {
        {{tile.winId(), cover.winId()}, {95, 50}, 0},  // the cover above the tile, where it covers it
        {{tile.winId(), cover.winId()}, {50, 50}, 1},  // the tile's uncovered part
        {{cover.winId(), tile.winId()}, {95, 50}, 1},  // the tile above the cover
        {{tile.winId(), cover.winId()}, {200, 50}, 0}, // on the cover only
    };
    for (const auto& c : cases) {
        fakes.windowHints->stacked = c.stacked;
        EXPECT_EQ(leaveAt(c.at), c.cancels) << c.at.x() << (c.stacked.first() == tile.winId() ? " under" : " over");
    }
}
