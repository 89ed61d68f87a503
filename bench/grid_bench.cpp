// Times the repaint of the largest tile grid a panel can show (a panel filling a 1920 by 1080 screen: 43 by 23 cells
// of 1 by 1 tiles) when a drag's hover moves onto a tile, against a peer measured in the same run: a plain widget
// that paints the same number of rounded rectangles and nothing else. Prints milliseconds per repaint, the ratio to
// the peer and the share of one 16 ms frame.
//
//   grid_bench [ROUNDS]
#include "Features/Grid/TileGrid.h"
#include "Features/Tiles/TileDropView.h"
#include "Features/Tiles/TileRecordLookup.h"
#include "Features/Tiles/TileRendererRegistry.h"
#include "Features/Tiles/TileStandardView.h"
#include "Features/Tiles/TileTemplateView.h"
#include "Features/Tiles/TileView.h"
#include "Model/Uuid.h"
#include "Root/AppState.h"
#include "Views/Shared/Resources.h"
#include "Views/Shared/Symbols.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int columns = 43;
constexpr int rows = 23;

class NullService : public TileService {
public:
    DragOperation dragOperation(bool, bool) const override { return DragOperation::copy; }
    bool dropFiles(const DropPayload&) override { return false; }
    void tap() override {}
    void showMenu(const QRect&, QWidget*) override {}
    void paste(const QStringList&) override {}
};

class StandardRenderer : public TileRenderer {
public:
    QWidget* render(const Tile& tile, AppState* appState, ViewContext context, QWidget* parent) override
    {
        TileTemplateView::Options options;
        options.allowTap = true;
        TileTemplateView::Environment env;
        env.allowHoverExpand = [] { return true; };
        env.modifiers = [] { return Qt::KeyboardModifiers(); };
        auto* content = new TileStandardView(tile, m_icon, QStringLiteral("Documents"));
        return new TileTemplateView(tile, tileFrameStateOf(appState), context, std::make_shared<NullService>(), options,
                                    env, content, parent);
    }
    QIcon m_icon = QIcon(Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), 24, Qt::darkGray));
};

// The peer: the same number of rounded rectangles, painted by one plain widget.
class PlainGrid : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 0, 64), 1));
        p.setBrush(QColor(0, 122, 255, 26));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                p.drawRoundedRect(QRectF(x * 44 + 4.5, y * 44 + 4.5, 35, 35), 8, 8);
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds to repaint `region` of `widget` into an image, as the window system's repaint after the change would.
double timeRepaint(QWidget* widget, const QRegion& region, const std::function<void()>& change)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    change();
    QCoreApplication::processEvents(); // the change's own signals and queued work
    image.fill(Qt::transparent);
    QPainter painter(&image);
    widget->render(&painter, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
    painter.end();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initQuillResources(); // the tiles' symbols, as the program draws them
    const int roundsCount = argc > 1 ? std::max(5, atoi(argv[1])) : 41;

    AppState state;
    state.setStartBackgroundUpdate(false);
    state.loadSet(1);
    QList<Tile> tiles;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            tiles.append(Tile{TileType::folder, newUuid(), TileSize{1, 1}, TilePosition{x, y}, TileColor::blue});
    state.dataModel()->setTiles(tiles);

    TileRendererRegistry registry;
    registry.registerRenderer(TileType::folder, std::make_shared<StandardRenderer>());
    TileGrid grid(&state, &registry, nullptr, TileGrid::Options{});
    grid.resize(grid.sizeHint());
    grid.show();
    PlainGrid peer;
    peer.resize(grid.size());
    peer.show();
    QCoreApplication::processEvents();

    QTemporaryFile file;
    file.open();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file.fileName())});

    std::vector<double> hoverFull, hoverTile, peerFull;
    for (int round = 0; round < roundsCount; ++round) {
        const Tile& t = tiles[(round * 97) % tiles.size()];
        // The tile's frame is the drop target that a drag's hover reaches.
        auto* dropLayer = qobject_cast<TileDropView*>(grid.tileView(t.id)->content());
        if (!dropLayer) {
            std::fprintf(stderr, "grid_bench: the tile's content is no drop target\n");
            return 1;
        }
        const auto hover = [&] {
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(dropLayer, &enter);
        };
        const auto leave = [&] {
            QDragLeaveEvent event;
            QCoreApplication::sendEvent(dropLayer, &event);
        };
        // The whole grid repainted (the worst case: the window system asks for all of it) ...
        hoverFull.push_back(timeRepaint(&grid, QRegion(grid.rect()), hover));
        leave();
        // ... and only the hovered tile's cells, which is what the change marks dirty.
        const QRect cells = grid.tileView(t.id)->geometry();
        hoverTile.push_back(timeRepaint(&grid, QRegion(cells), hover));
        leave();
        peerFull.push_back(timeRepaint(&peer, QRegion(peer.rect()), [] {}));
    }
    const double full = median(hoverFull);
    const double tile = median(hoverTile);
    const double plain = median(peerFull);
    std::printf("grid %dx%d (%lld tiles), %d rounds, median ms per repaint\n", columns, rows,
                static_cast<long long>(tiles.size()), roundsCount);
    std::printf("  hover change, whole grid repainted : %8.3f ms  (%.2fx the peer, %.0f%% of a 16 ms frame)\n", full,
                full / plain, 100.0 * full / 16.0);
    std::printf("  hover change, hovered tile only    : %8.3f ms  (%.0f%% of a 16 ms frame)\n", tile,
                100.0 * tile / 16.0);
    std::printf("  peer: plain widget, same rectangles: %8.3f ms\n", plain);
    return 0;
}
