// A shelf for display tests: a window holding a tile grid with one 2 by 2 shelf tile, drawn and served by the
// program's own shelf renderer, whose files drag out through the real drag launcher. Prints "ready X Y W H" with
// the tile's frame on screen once it shows, "shelf N PATH|PATH|..." (oldest first) whenever its files change, and
// "drag ended ACTION" (copy, move, link or ignore) when a drag out of it is over and "internal.drag.ended" was posted,
// and "drop finished ok|failed" when the window system's report of how an accepted drop ended comes in.
//
//   quill_shelf_window [--at X,Y] [--dark|--light] [--gallery SCRIPT FILE...]
//
// --gallery shows, for looking at them, shelves of several sizes holding none, one or all of the given files
// (four make a full pile) beside a script tile for SCRIPT, and a duplicate warning.
#include "Features/Grid/TileGrid.h"
#include "Features/Tiles/ShelfTile/ShelfTileView.h"
#include "Features/Tiles/TileRendererRegistry.h"
#include "Features/Tiles/TileView.h"
#include "Model/Uuid.h"
#include "Platform/Linux/X11/XdndFinishWatch.h"
#include "Platform/Linux/X11/XdndRequestGuard.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformServices.h"
#include "Root/AppState.h"
#include "Views/Shared/ColorScheme.h"
#include "Views/Shared/QtDragLauncher.h"
#include "Views/Shared/Resources.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

const char* actionName(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return "copy";
    case Qt::MoveAction:
        return "move";
    case Qt::LinkAction:
        return "link";
    default:
        return "ignore";
    }
}

// The real launcher, noting the answer of each drag for the "drag ended" line.
class NotingDragLauncher : public DragLauncher {
public:
    void start(DragRequest request, std::function<void(Qt::DropAction)> finished) override
    {
        m_real.start(std::move(request), [this, finished = std::move(finished)](Qt::DropAction action) {
            lastAction = action;
            if (finished)
                finished(action);
        });
    }
    bool isDragging() const override { return m_real.isDragging(); }
    const QMimeData* runningDragData() const override { return m_real.runningDragData(); }
    Qt::DropAction lastAction = Qt::IgnoreAction;

private:
    QtDragLauncher m_real;
};

// The program's reports of how a drop ended, each printed as it reaches the shelf.
class PrintingDropFinishReports : public DropFinishReports {
public:
    explicit PrintingDropFinishReports(std::shared_ptr<DropFinishReports> real) : m_real(std::move(real)) {}
    void dragStarting() override { m_real->dragStarting(); }
    void droppedInside() override { m_real->droppedInside(); }
    void awaitLastDrop(QObject* context, std::function<void(bool failed)> done) override
    {
        m_real->awaitLastDrop(context, [done = std::move(done)](bool failed) {
            std::printf("drop finished %s\n", failed ? "failed" : "ok");
            std::fflush(stdout);
            done(failed);
        });
    }

private:
    std::shared_ptr<DropFinishReports> m_real;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The program's drags out keep the window system's request guard, as in the program.
    platform().dragRequestGuards = std::make_shared<XdndRequestGuards>();
    if (std::shared_ptr<XdndFinishWatch> watch = XdndFinishWatch::install())
        platform().dropFinishReports = std::make_shared<PrintingDropFinishReports>(std::move(watch));
    initQuillResources();
    QPoint at(300, 200);
    bool gallery = false;
    QList<QUrl> files;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--at") && i + 1 < args.size()) {
            const QStringList xy = args[++i].split(QLatin1Char(','));
            if (xy.size() == 2)
                at = QPoint(xy[0].toInt(), xy[1].toInt());
        } else if (args[i] == QLatin1String("--dark")) {
            ColorScheme::apply(SettingCustomColorScheme::dark);
        } else if (args[i] == QLatin1String("--light")) {
            ColorScheme::apply(SettingCustomColorScheme::light);
        } else if (args[i] == QLatin1String("--gallery")) {
            gallery = true;
        } else {
            files.append(QUrl::fromLocalFile(QFileInfo(args[i]).absoluteFilePath()));
        }
    }

    AppState state;
    state.setStartBackgroundUpdate(false);
    state.loadSet(1);
    QList<Tile> tiles;
    QList<ShelfTilePtr> shelves;
    const auto addShelf = [&](TileSize size, TilePosition position, TileColor tint) {
        tiles.append(Tile{TileType::stash, newUuid(), size, position, tint});
        shelves.append(ShelfTilePtr::create(tiles.last().id, newUuid()));
        return shelves.last();
    };
    const ShelfTilePtr shelf = addShelf({2, 2}, {0, 0}, TileColor::clear);
    QList<ScriptTilePtr> scripts;
    if (gallery && !files.isEmpty()) {
        tiles.append(Tile{TileType::script, newUuid(), {2, 2}, {2, 0}, TileColor::clear});
        scripts.append(ScriptTilePtr::create(tiles.last().id, newUuid(), files.takeFirst()));
        const ShelfTilePtr one = addShelf({2, 2}, {4, 0}, TileColor::blue);
        const ShelfTilePtr small = addShelf({1, 1}, {6, 0}, TileColor::clear);
        const ShelfTilePtr wide = addShelf({2, 1}, {6, 1}, TileColor::green);
        const ShelfTilePtr large = addShelf({4, 4}, {0, 2}, TileColor::clear);
        const ShelfTilePtr full = addShelf({2, 2}, {4, 2}, TileColor::purple);
        const ShelfTilePtr tall = addShelf({1, 2}, {6, 2}, TileColor::orange);
        one->setStashedFiles(files.mid(0, 1));
        wide->setStashedFiles(files.mid(0, 2));
        for (const ShelfTilePtr& s : {large, full, tall})
            s->setStashedFiles(files);
        // Raised once the window shows, as a drop on a shown shelf does.
        QTimer::singleShot(500, full.get(), [full] { full->setUrlsAddedTwice(true); });
        (void)small;
    }
    state.dataModel()->setStashTiles(shelves);
    state.dataModel()->setScriptTiles(scripts);
    state.dataModel()->setTiles(tiles);

    QObject::connect(shelf.get(), &ShelfTile::stashedFilesChanged, &app, [shelf] {
        QStringList paths;
        for (const QUrl& url : shelf->stashedFiles())
            paths.append(url.toLocalFile());
        std::printf("shelf %d %s\n", static_cast<int>(paths.size()), qPrintable(paths.join(QLatin1Char('|'))));
        std::fflush(stdout);
    });

    NotingDragLauncher launcher;
    NotificationCenter::shared().observe(Notifications::internalDragEnded, &app, [&launcher](const QVariant&) {
        std::printf("drag ended %s\n", actionName(launcher.lastAction));
        std::fflush(stdout);
    });
    TileRendererRegistry registry;
    registerTileRenderers(registry, &launcher);

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setObjectName(QStringLiteral("ShelfWindow"));
    window.setWindowTitle(QStringLiteral("quill-shelf-window"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* grid = new TileGrid(&state, &registry, &launcher, TileGrid::Options{});
    layout->addWidget(grid);
    window.move(at);
    window.show();
    QTimer::singleShot(200, &window, [grid, id = tiles.first().id] {
        const TileView* view = grid->tileView(id);
        const QWidget* frame = view ? view->content() : nullptr;
        if (!frame)
            return;
        const QRect onScreen(frame->mapToGlobal(QPoint(0, 0)), frame->size());
        std::printf("ready %d %d %d %d\n", onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height());
        std::fflush(stdout);
    });
    return app.exec();
}
