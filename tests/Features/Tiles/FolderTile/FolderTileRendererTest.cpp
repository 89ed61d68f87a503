/*
 * Checks what the registered renderer for folder tiles builds and how the result reacts
 * afterwards. Each test starts from a stored and reloaded set with one tile that has a folder
 * record and one that has none, fetches the renderer from the registry and looks at the frame it
 * returns and the content inside. From there the tests send drag events to the frame or toggle
 * flags on the record, and read the effect off the drop controller and the two flash layers.
 */
#include "Features/Tiles/FlashBackground.h"
#include "Features/Tiles/FolderTile/FolderTileView.h"
#include "Features/Tiles/TileDropController.h"
#include "Features/Tiles/TileDropView.h"
#include "Features/Tiles/TileRendererRegistry.h"
#include "Features/Tiles/TileTemplateView.h"
#include "Model/Settings.h"
#include "Root/AppStateFixture.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FolderTileRendererTest : public AppStateTest {
protected:
    void SetUp() override
    {
        AppStateTest::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Invoices")));
        SetBuilder set;
        folderTile = set.folder(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Invoices"))), 0, 0, 2, 2);
        orphan = makeTile(2, 0, 1, 1, TileType::folder); // a folder tile whose record is missing
        set.config.tiles.append(orphan);
        // Both tiles have to be in the configuration before it is stored, because the state loads
        // what was stored and not the builder's own copy.
        set.store(1);
        state->loadSet(1);
        registerTileRenderers(registry);
        host.resize(200, 200);
    }
    // Goes through the registry, so a missing registration gives null here instead of a crash. A
    // renderer that returns null or a widget of another class gives null too, as qobject_cast
    // accepts a null pointer; tests that need the frame therefore assert on it first.
    TileTemplateView* render(const Tile& tile)
    {
        TileRenderer* renderer = registry.renderer(TileType::folder);
        return renderer
                   ? qobject_cast<TileTemplateView*>(renderer->render(tile, state.get(), ViewContext::control, &host))
                   : nullptr;
    }
    FolderTilePtr record() const { return state->dataModel()->folderTiles().constFirst(); }

    QTemporaryDir dir;
    TileRendererRegistry registry;
    Tile folderTile, orphan;
    QWidget host;
};

TEST_F(FolderTileRendererTest, LaunchRegistrationDrawsFolderTilesAndNothingWithoutARecord)
{
    TileTemplateView* frame = render(folderTile);
    ASSERT_NE(frame, nullptr);
    auto* content = qobject_cast<FolderTileView*>(frame->content());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->title(), QStringLiteral("Invoices"));
    EXPECT_TRUE(frame->takesTaps());

    EXPECT_EQ(render(orphan), nullptr);
    EXPECT_EQ(registry.renderer(TileType::folder)->render(folderTile, nullptr, ViewContext::control, &host), nullptr)
        << "no state, no data model";
}

TEST_F(FolderTileRendererTest, TheSubfolderSettingActsOnTheNextDrag)
{
    TileTemplateView* frame = render(folderTile);
    ASSERT_NE(frame, nullptr);
    host.show();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(dir.path())});
    // Sends a whole drag to the frame: sendEvent delivers at once, so the hover clock is read
    // between enter and leave, while the drag is still over the tile. The leave ends it, so the
    // next call begins a drag of its own.
    const auto dragOnce = [&] {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame, &enter);
        const bool clock = frame->dropController()->hoverClock().isRunning();
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(frame, &leave);
        return clock;
    };
    EXPECT_TRUE(dragOnce());
    Settings::showSubdirectories.write(false);
    EXPECT_FALSE(dragOnce()) << "the same tile, not built again, reads the setting at the drag";
    Settings::showSubdirectories.write(true);
    EXPECT_TRUE(dragOnce());
}

TEST_F(FolderTileRendererTest, EachToggleFlashesItsOwnLayerOnce)
{
    TileTemplateView* frame = render(folderTile);
    ASSERT_NE(frame, nullptr);
    auto* content = qobject_cast<FolderTileView*>(frame->content());
    ASSERT_NE(content, nullptr);
    const FolderTilePtr folder = record();

    // Two successes leave the flag where it was, and still flash twice.
    for (int i = 0; i < 2; ++i) {
        folder->setFlashSuccess(!folder->flashSuccess());
        EXPECT_TRUE(content->successFlash()->isFlashing()) << i;
        EXPECT_FALSE(content->failFlash()->isFlashing()) << i;
        // Waits until the layer is dark again. Without this the second pass would find it still
        // lit by the first toggle and prove nothing.
        ASSERT_TRUE(waitUntil([&] { return !content->successFlash()->isFlashing(); }, 2000));
    }
    folder->setFlashFail(!folder->flashFail());
    EXPECT_TRUE(content->failFlash()->isFlashing());
    EXPECT_FALSE(content->successFlash()->isFlashing());
}

} // namespace
