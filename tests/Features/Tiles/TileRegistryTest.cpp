#include "Features/Tiles/TileMetrics.h"
#include "Features/Tiles/TileRendererRegistry.h"
#include "Features/Tiles/TileView.h"
#include "Root/AppStateFixture.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Draws a shelf tile as a plain widget named after its record; no record, no widget.
class RecordRenderer : public TileRenderer {
public:
    QWidget* render(const Tile& tile, AppState* appState, ViewContext, QWidget* parent) override
    {
        ++renders;
        DataModel* model = appState ? appState->dataModel() : nullptr;
        if (!model)
            return nullptr;
        for (const ShelfTilePtr& record : model->stashTiles())
            if (record->tileId() == tile.id) {
                auto* w = new QWidget(parent);
                w->setObjectName(record->id().toString());
                return w;
            }
        return nullptr;
    }
    int renders = 0;
};

} // namespace

TEST(TileMetrics, ExtentByCellCount)
{
    const std::pair<int, int> cases[] = {{1, 36}, {2, 80}, {3, 80}, {4, 168}, {5, 80}, {0, 80}};
    for (auto [cells, extent] : cases)
        EXPECT_EQ(tileExtent(cells), extent) << cells;
    EXPECT_EQ(PanelGeometry::cellPitch, 44);
    // A 3-wide tile sits in its 132 points with 26 on each side.
    EXPECT_EQ(centredTileFrame(QRect(0, 0, 132, 44), TileSize{3, 1}), QRect(26, 4, 80, 36));
}

TEST(TileRendererRegistry, LaterRegistrationReplacesAndUnknownKindsHaveNone)
{
    TileRendererRegistry registry;
    auto first = std::make_shared<RecordRenderer>();
    auto second = std::make_shared<RecordRenderer>();
    registry.registerRenderer(TileType::stash, first);
    registry.registerRenderer(TileType::stash, second);
    EXPECT_EQ(registry.count(), 1);
    EXPECT_EQ(registry.renderer(TileType::stash), second.get());
    for (TileType kind : {TileType::welcome, TileType::external, TileType::folder})
        EXPECT_EQ(registry.renderer(kind), nullptr);

    // Registering the program's renderers twice leaves one renderer for each kind that draws, the stash's own
    // replacing the one stored above, and still none for the kinds that draw nothing.
    registerTileRenderers(registry);
    registerTileRenderers(registry);
    EXPECT_EQ(registry.count(), 3);
    for (TileType kind : {TileType::script, TileType::folder, TileType::stash})
        EXPECT_NE(registry.renderer(kind), nullptr) << int(kind);
    EXPECT_NE(registry.renderer(TileType::stash), second.get());
    EXPECT_EQ(registry.renderer(TileType::welcome), nullptr);
    EXPECT_EQ(registry.renderer(TileType::external), nullptr);
}

class TileViewTest : public AppStateTest {
protected:
    void SetUp() override
    {
        AppStateTest::SetUp();
        renderer = std::make_shared<RecordRenderer>();
        registry.registerRenderer(TileType::stash, renderer);
    }
    // Loads set 1 holding one 2x2 shelf at the top left, and answers its tile.
    Tile loadOneShelf()
    {
        SetBuilder set;
        const Tile shelf = set.shelf(0, 0, 2, 2);
        set.store(1);
        state->loadSet(1);
        return shelf;
    }
    TileRendererRegistry registry;
    std::shared_ptr<RecordRenderer> renderer;
};

TEST_F(TileViewTest, KindsWithoutRendererOrRecordShowNothing)
{
    const Tile shelf = loadOneShelf();

    Tile welcome = makeTile(2, 0, 2, 2, TileType::welcome);
    TileView empty(welcome, &registry, state.get(), ViewContext::control);
    EXPECT_EQ(empty.content(), nullptr);

    Tile orphan = makeTile(4, 0, 1, 1, TileType::stash); // no shelf record
    TileView noRecord(orphan, &registry, state.get(), ViewContext::control);
    EXPECT_EQ(noRecord.content(), nullptr);

    TileView drawn(shelf, &registry, state.get(), ViewContext::control);
    drawn.resize(88, 88);
    drawn.show();
    ASSERT_NE(drawn.content(), nullptr);
    EXPECT_EQ(drawn.content()->geometry(), QRect(4, 4, 80, 80));
}

TEST_F(TileViewTest, BuildsAnewWhenTheSetIsReloaded)
{
    const Tile shelf = loadOneShelf();
    TileView view(shelf, &registry, state.get(), ViewContext::control);
    ASSERT_NE(view.content(), nullptr);
    const QString before = view.content()->objectName();

    // Another set holds the same tile with a new record: the old record must no longer be served.
    SetBuilder other;
    other.config.tiles.append(shelf);
    other.config.stashTiles.append(ShelfTilePtr::create(shelf.id, newUuid()));
    other.store(2);
    state->loadSet(2);
    settle();
    ASSERT_NE(view.content(), nullptr);
    EXPECT_NE(view.content()->objectName(), before);
    EXPECT_EQ(view.content()->objectName(), state->dataModel()->stashTiles().first()->id().toString());

    // Its record removed: the tile keeps its cells and shows nothing.
    state->dataModel()->setStashTiles({});
    settle();
    EXPECT_EQ(view.content(), nullptr);
}

// A tile builds anew when the records of its own kind change, not when another kind's do.
TEST_F(TileViewTest, BuildsAnewOnlyForTheRecordsOfItsKind)
{
    const Tile shelf = loadOneShelf();
    TileView view(shelf, &registry, state.get(), ViewContext::control);
    settle();
    DataModel* model = state->dataModel();
    const std::pair<TileType, bool> cases[] = {
        {TileType::folder, false}, {TileType::script, false}, {TileType::stash, true}};
    for (const auto& [kind, rebuilds] : cases) {
        const int before = renderer->renders;
        model->removeRecords(kind, newUuid());
        settle();
        EXPECT_EQ(renderer->renders > before, rebuilds) << rawValue(kind).toStdString();
    }
    ASSERT_NE(view.content(), nullptr);
}

using TileKindMenuTest = AppStateTest;

// Each kind's registration brings its context menu with the kind's own entry, acting on the tile's record; a tile
// without a record of its kind, or of a kind that draws nothing, has none.
TEST_F(TileKindMenuTest, EachKindBringsItsOwnEntry)
{
    QTemporaryDir dir;
    SetBuilder set;
    const Tile folder = set.folder(QUrl::fromLocalFile(dir.path() + QLatin1Char('/')), 0, 0, 2, 2);
    const Tile shelf = set.shelf(2, 0, 2, 2);
    const Tile script = set.script(4, 0);
    set.store(1);
    state->loadSet(1);
    TileRendererRegistry registry;
    registerTileRenderers(registry);
    const auto entries = [&](const Tile& tile) {
        const std::unique_ptr<QMenu> menu = registry.menuForTile(tile, state.get(), nullptr);
        QStringList texts;
        for (const QAction* action : menu ? menu->actions() : QList<QAction*>{})
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    };

    const QStringList tail{"Color", "-", "Remove", "Remove All..."};
    EXPECT_EQ(entries(folder), QStringList({"Show in File Manager", "-"}) + tail);
    EXPECT_EQ(entries(shelf), QStringList({"Clear shelf", "-"}) + tail);
    EXPECT_EQ(entries(script), tail);
    EXPECT_TRUE(entries(makeTile(6, 0, 1, 1, TileType::stash)).isEmpty());
    EXPECT_TRUE(entries(makeTile(6, 0, 1, 1, TileType::welcome)).isEmpty());

    const ShelfTilePtr record = state->dataModel()->stashTiles().first();
    record->setStashedFiles({QUrl::fromLocalFile(dir.path())});
    registry.menuForTile(shelf, state.get(), nullptr)->actions().first()->trigger();
    EXPECT_TRUE(record->stashedFiles().isEmpty());
}
