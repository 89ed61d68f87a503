// Writes the settings store the launch benchmark starts the program with: tile set 1 with 16 tiles (folder tiles on
// existing folders, shelves and a script), the panel shown at launch, the update information already seen, and
// Control+Alt+K as the "showPanel" shortcut.
//   seed_config CONFIG_HOME FOLDERS_ROOT VERSION
#include "Core/Storage/TilesStorageService.h"
#include "Model/Settings.h"
#include "Model/Uuid.h"
#include "Platform/DefaultsStore.h"
#include "Platform/GlobalShortcut.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: seed_config CONFIG_HOME FOLDERS_ROOT VERSION\n");
        return 2;
    }
    qputenv("XDG_CONFIG_HOME", argv[1]);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillmarsh"));
    const QString root = QString::fromLocal8Bit(argv[2]);

    TilesConfig config;
    for (int i = 0; i < 16; ++i) {
        const int x = 2 * (i % 4);
        const int y = 2 * (i / 4);
        Tile tile{TileType::folder, newUuid(), TileSize{2, 2}, TilePosition{x, y}, TileColor::clear};
        if (i % 8 == 7) {
            tile.type = TileType::stash;
            config.stashTiles.append(ShelfTilePtr::create(tile.id, newUuid()));
        } else if (i == 12) {
            tile.type = TileType::script;
            config.scriptTiles.append(ScriptTilePtr::create(tile.id, newUuid(), QUrl::fromLocalFile("/bin/true")));
        } else {
            const QString folder = root + QStringLiteral("/Folder %1").arg(i + 1);
            QDir().mkpath(folder);
            config.folderTiles.append(FolderTilePtr::create(tile.id, newUuid(), QUrl::fromLocalFile(folder + "/")));
        }
        tile.tint = static_cast<TileColor>(i % 7);
        config.tiles.append(tile);
    }
    TilesStorageService::saveTilesConfig(1, config);
    Settings::showPanelAtLaunch.write(true);
    Settings::updateInfoScreenShownInVersion.write(QString::fromLocal8Bit(argv[3]));
    Settings::currentVersion.write(QStringLiteral("2.4"));
    sharedDefaults().setValue(kShowPanelShortcutKey, QStringLiteral("Ctrl+Alt+K"));
    std::printf("%s\n", qPrintable(sharedDefaults().filePath()));
    return 0;
}
