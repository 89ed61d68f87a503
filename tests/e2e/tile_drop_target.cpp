// A drop target for display tests: a window holding a tile grid with one 2 by 2 tile whose service prints every
// drop it is handed ("received PATH" per file, "alt" when Alt was held) and accepts it. Prints "ready X Y W H" with
// the tile's frame on screen once it shows.
//
//   quill_tile_drop_target [--at X,Y] [--refuse] [--gallery [--layout] [--focus] [--hover] [--dragging] [--flash]
//                          [--debug]]
//
// --gallery shows tiles of several sizes and tints instead, for looking at them; the other flags put them in layout
// mode, focus the first tile, hover a file drag over it, mark a drag as running, flash it, or show the debug labels.
#include "Core/Interaction/DropAction.h"
#include "Features/Grid/TileGrid.h"
#include "Features/Tiles/FlashBackground.h"
#include "Features/Tiles/TileRecordLookup.h"
#include "Features/Tiles/TileRendererRegistry.h"
#include "Features/Tiles/TileStandardView.h"
#include "Features/Tiles/TileTemplateView.h"
#include "Features/Tiles/TileView.h"
#include "Model/Settings.h"
#include "Model/Uuid.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Linux/X11/XdndRequestGuard.h"
#include "Platform/PlatformServices.h"
#include "Root/AppState.h"
#include "Views/Shared/QtDragLauncher.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cstdio>

namespace {

class PrintingService : public TileService {
public:
    explicit PrintingService(bool accept) : m_accept(accept) {}
    DragOperation dragOperation(bool altHeld, bool moveAllowed) const override
    {
        return dropOperation(altHeld, SettingDefaultAction::move, moveAllowed);
    }
    bool dropFiles(const DropPayload& payload) override
    {
        for (const QUrl& url : payload.urls())
            std::printf("received %s\n", qPrintable(url.toLocalFile()));
        if (payload.altHeld)
            std::printf("alt\n");
        std::fflush(stdout);
        return m_accept;
    }
    void tap() override {}
    void showMenu(const QRect&, QWidget*) override {}
    void paste(const QStringList&) override {}

private:
    bool m_accept;
};

// A tile's content as a folder tile shows it: the flash background under an icon with its title.
class GalleryContent : public TileStandardView {
public:
    GalleryContent(const Tile& tile, const QString& title)
        : TileStandardView(tile, QApplication::style()->standardIcon(QStyle::SP_DirIcon), title),
          flash(FlashBackground::success(this))
    {
        connect(flash, &FlashBackground::changed, this, qOverload<>(&QWidget::update));
    }
    FlashBackground* flash;

protected:
    void paintUnder(QPainter& p, const QRect& bounds) override { flash->paint(p, bounds); }
};

class PrintingRenderer : public TileRenderer {
public:
    PrintingRenderer(bool accept, bool gallery) : m_accept(accept), m_gallery(gallery) {}
    QWidget* render(const Tile& tile, AppState* appState, ViewContext context, QWidget* parent) override
    {
        TileTemplateView::Options options;
        options.allowDrop = true;
        options.allowTap = m_gallery;
        TileTemplateView::Environment env;
        env.allowHoverExpand = [gallery = m_gallery] { return gallery; };
        QWidget* content = m_gallery ? new GalleryContent(tile, titles.value(tile.id)) : nullptr;
        return new TileTemplateView(tile, tileFrameStateOf(appState), context,
                                    std::make_shared<PrintingService>(m_accept), options, env, content, parent);
    }
    QHash<QUuid, QString> titles;

private:
    bool m_accept;
    bool m_gallery;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The program's drags out keep the window system's request guard, as in the program.
    platform().dragRequestGuards = std::make_shared<XdndRequestGuards>();
    QPoint at(300, 200);
    bool accept = true;
    bool gallery = false;
    QStringList flags;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--at") && i + 1 < args.size()) {
            const QStringList xy = args[++i].split(QLatin1Char(','));
            if (xy.size() == 2)
                at = QPoint(xy[0].toInt(), xy[1].toInt());
        } else if (args[i] == QLatin1String("--refuse")) {
            accept = false;
        } else if (args[i] == QLatin1String("--gallery")) {
            gallery = true;
        } else {
            flags.append(args[i]);
        }
    }

    AppState state;
    state.setStartBackgroundUpdate(false);
    state.loadSet(1);
    const Tile tile{TileType::stash, newUuid(), TileSize{2, 2}, TilePosition{0, 0}, TileColor::blue};
    auto renderer = std::make_shared<PrintingRenderer>(accept, gallery);
    QList<Tile> tiles{tile};
    if (gallery) {
        renderer->titles.insert(tile.id, QStringLiteral("Documents"));
        const auto add = [&](TileSize size, TilePosition place, TileColor tint, const QString& title) {
            tiles.append(Tile{TileType::stash, newUuid(), size, place, tint});
            renderer->titles.insert(tiles.last().id, title);
        };
        add({1, 1}, {2, 0}, TileColor::red, QString());
        add({2, 1}, {3, 0}, TileColor::green, QStringLiteral("Music"));
        add({1, 2}, {2, 1}, TileColor::purple, QStringLiteral("Scripts"));
        add({4, 2}, {0, 2}, TileColor::clear, QStringLiteral("Projects and a long name"));
        add({2, 2}, {3, 1}, TileColor::orange, QStringLiteral("Inbox"));
        add({1, 1}, {4, 3}, TileColor::yellow, QString());
        if (flags.contains(QLatin1String("--hover")))
            Settings::showSubdirectoriesMenuTimeout.write(6.0);
    }
    state.dataModel()->setTiles(tiles);

    TileRendererRegistry registry;
    registry.registerRenderer(TileType::stash, renderer);
    QtDragLauncher launcher;

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setObjectName(QStringLiteral("TileDropTarget"));
    window.setWindowTitle(QStringLiteral("quill-tile-drop-target"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* grid = new TileGrid(&state, &registry, &launcher, TileGrid::Options{});
    layout->addWidget(grid);
    window.move(at);
    window.show();
    if (flags.contains(QLatin1String("--focus")))
        state.setFocusedTileId(tile.id);
    if (flags.contains(QLatin1String("--debug")))
        state.setDebugVisuals(true);
    if (flags.contains(QLatin1String("--dragging")))
        state.setDragging(true);
    if (flags.contains(QLatin1String("--layout"))) {
        state.enterLayoutMode();
        state.controlPanelState()->setGridSize(TileGridSize{6, 5});
        state.controlPanelState()->setActiveHovered(TileGridCoordinate{4, 4});
        grid->adjustSize();
        window.adjustSize();
    }
    static QMimeData hoverData;
    QTimer::singleShot(300, &window, [&, grid] {
        QWidget* frame = grid->tileView(tile.id) ? grid->tileView(tile.id)->content() : nullptr;
        if (!frame)
            return;
        if (flags.contains(QLatin1String("--hover"))) {
            hoverData.setUrls({QUrl::fromLocalFile(QApplication::applicationFilePath())});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &hoverData, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(frame, &enter);
        }
        if (flags.contains(QLatin1String("--flash")))
            for (auto* flash : frame->findChildren<FlashBackground*>()) {
                flash->flash();
                // Held at the height of the flash for the picture.
                if (auto* animation = flash->findChild<QVariantAnimation*>()) {
                    animation->pause();
                    animation->setCurrentTime(200);
                }
            }
    });
    QTimer::singleShot(200, &window, [grid, &tile] {
        QWidget* view = grid->tileView(tile.id);
        const QWidget* frame = view ? static_cast<TileView*>(view)->content() : nullptr;
        if (!frame)
            return;
        const QRect onScreen(frame->mapToGlobal(QPoint(0, 0)), frame->size());
        std::printf("ready %d %d %d %d\n", onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height());
        std::fflush(stdout);
    });
    return app.exec();
}
