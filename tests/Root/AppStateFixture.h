#pragma once

// Shared set-up of the application-state tests: fake platform layers, an empty store, one AppState made the
// shared one, and builders for stored tile sets.

#include "fakes/FakePlatform.h"
#include "support/CapturingSink.h"
#include "support/TestEnvironment.h"

#include "Core/Storage/TilesStorageService.h"
#include "Model/Urls.h"
#include "Model/Uuid.h"
#include "Platform/DefaultsStore.h"
#include "Root/AppState.h"
#include "Services/FolderTileRefresher.h"
#include "Services/Logger.h"
#include "Services/Sandbox.h"

#include <QCoreApplication>
#include <QMutex>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

inline Tile makeTile(int x, int y, int w = 1, int h = 1, TileType type = TileType::stash)
{
    return Tile{type, newUuid(), TileSize{w, h}, TilePosition{x, y}, TileColor::clear};
}

// A stored set under construction: tiles with their records.
struct SetBuilder {
    TilesConfig config;

    Tile shelf(int x, int y, int w = 1, int h = 1)
    {
        Tile t = makeTile(x, y, w, h, TileType::stash);
        config.tiles.append(t);
        config.stashTiles.append(ShelfTilePtr::create(t.id, newUuid()));
        return t;
    }
    Tile folder(const QUrl& url, int x = 0, int y = 0, int w = 1, int h = 1)
    {
        Tile t = makeTile(x, y, w, h, TileType::folder);
        config.tiles.append(t);
        config.folderTiles.append(FolderTilePtr::create(t.id, newUuid(), url));
        return t;
    }
    Tile script(int x, int y)
    {
        Tile t = makeTile(x, y, 1, 1, TileType::script);
        config.tiles.append(t);
        config.scriptTiles.append(ScriptTilePtr::create(t.id, newUuid(), QUrl::fromLocalFile("/bin/true")));
        return t;
    }
    void store(int set) const { TilesStorageService::saveTilesConfig(set, config); }
};

class AppStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sharedDefaults().clear();
        CapturingSink::shared().take();
        state = std::make_unique<AppState>();
        state->setFolderTileRefresher(&folderRefresher);
        // Most tests look at other things than the folder refresh; those that do switch it on.
        state->setStartBackgroundUpdate(false);
        AppState::setShared(state.get());
    }
    void TearDown() override
    {
        // A refresh still running reads the fake platform: let it end before the fakes go.
        waitUntil([this] { return !state || !state->folderTileRefresher()->isRunning(); });
        state.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sharedDefaults().clear();
    }
    // Runs what is queued for the GUI thread (the action panel's size, results handed back).
    static void settle() { QCoreApplication::processEvents(); }

    ScopedFakePlatform fakes;
    FolderTileRefresher folderRefresher;
    std::unique_ptr<AppState> state;
};
