// A folder tile for display tests: a small window holding one 2 by 2 folder tile of FOLDER, served by the real
// folder tile service (bookmark, transfer, subfolder menu). Prints "ready X Y W H" with the tile's frame on screen
// once it shows.
//
//   quill_folder_tile_host [--at X,Y] [--default-action copy|move] FOLDER
#include "Features/Tiles/FolderTile/FolderTileRenderer.h"
#include "Features/Tiles/TileRendererRegistry.h"
#include "Model/Settings.h"
#include "Platform/Linux/LinuxPlatform.h"
#include "Platform/PlatformServices.h"
#include "Root/AppState.h"
#include "Views/Shared/Resources.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QPoint at(300, 200);
    QString folder;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--at") && i + 1 < args.size()) {
            const QStringList xy = args[++i].split(QLatin1Char(','));
            if (xy.size() == 2)
                at = QPoint(xy[0].toInt(), xy[1].toInt());
        } else if (args[i] == QLatin1String("--default-action") && i + 1 < args.size()) {
            Settings::defaultAction.write(args[++i] == QLatin1String("copy") ? SettingDefaultAction::copy
                                                                             : SettingDefaultAction::move);
        } else {
            folder = QDir(args[i]).absolutePath();
        }
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: quill_folder_tile_host [--at X,Y] [--default-action copy|move] FOLDER\n");
        return 2;
    }
    installLinuxPlatform();
    // The test ends it with SIGTERM, which the platform turns into a request to quit.
    if (const auto& termination = platform().termination)
        QObject::connect(termination.get(), &TerminationRequests::requested, &app, &QCoreApplication::quit);
    initQuillResources();

    AppState state;
    state.setStartBackgroundUpdate(false);
    state.loadSet(1);
    state.dataModel()->removeAllTiles();
    state.dataModel()->addFolderTile(QUrl::fromLocalFile(folder), 2, 2, 0, 0, false);
    const Tile tile = state.dataModel()->tiles().constFirst();

    TileRendererRegistry registry;
    registry.registerRenderer(TileType::folder, std::make_shared<FolderTileRenderer>());

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setObjectName(QStringLiteral("FolderTileHost"));
    window.setWindowTitle(QStringLiteral("quill-folder-tile-host"));
    window.resize(88, 88);
    QWidget* view = registry.renderer(TileType::folder)->render(tile, &state, ViewContext::control, &window);
    if (!view) {
        std::fprintf(stderr, "no folder tile\n");
        return 1;
    }
    view->setGeometry(4, 4, 80, 80);
    window.move(at);
    window.show();
    QTimer::singleShot(200, &window, [view] {
        const QRect onScreen(view->mapToGlobal(QPoint(0, 0)), view->size());
        std::printf("ready %d %d %d %d\n", onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height());
        std::fflush(stdout);
    });
    return app.exec();
}
