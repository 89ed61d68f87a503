#pragma once

#include "Core/Interaction/DropPayload.h"
#include "Features/SubfolderMenu/DirectoryMenuEnvironment.h"
#include "Features/Tiles/TileService.h"
#include "Model/FolderTile.h"

#include <QPointer>

#include <functional>

class AppState;

// The behaviour of a folder tile: copies or moves what is dropped on it (or on a row of its subfolder menu) into its
// folder as a transfer job, flashes when the job ends, shows the folder on a tap and opens the subfolder menu when a
// drag rests on the tile; a paste copies each file into its folder. Made afresh each time the tile is built; keeps
// nothing but its record.
class FolderTileService final : public TileService {
public:
    // What a drop does besides the transfer; the real ones unless a test replaces them.
    struct Environment {
        // Hides the action panel (after every drop).
        std::function<void()> hideActionPanel;
        // The subfolder menu's environment.
        std::function<DirectoryMenuEnvironment()> menuEnvironment;
    };
    static Environment defaultEnvironment();

    FolderTileService(FolderTilePtr folderTile, AppState* appState, Environment hooks = defaultEnvironment());

    // Move when Alt is held XOR the "defaultAction" setting says move, and the source allows a move; copy otherwise.
    DragOperation dragOperation(bool altHeld, bool moveAllowed) const override;
    // A drop on the tile: `dropInto` the tile's own folder.
    bool dropFiles(const DropPayload& payload) override;
    // Shows the folder in the file manager (with its bookmark's access when there is one).
    void tap() override;
    // Opens the subfolder menu of the tile's folder beside `bounds` (in `window`'s coordinates).
    void showMenu(const QRect& bounds, QWidget* window) override;
    // A paste copies each file into the tile's folder as a job of its own, appended after the jobs already listed,
    // checked by size. Nothing flashes, and the folder's access is not asked for.
    void paste(const QStringList& paths) override;

    // A drop on the tile or on a row of its subfolder menu: inside the access of the tile folder's bookmark, hands the
    // files over into `destination` (the tile's folder or the row's). Without a bookmark that gives access nothing is
    // handed over: the tile flashes its failure and one warning names the folder and why it cannot be reached.
    bool dropInto(const QUrl& destination, const DropPayload& payload);

    const FolderTilePtr& folderTile() const { return m_folderTile; }

private:
    // The files become one transfer job at the front of the list, keyed by the record's id; the tile flashes when it
    // ends. In every case the subfolder menu closes and the action panel hides afterwards. Answers whether files were
    // handed over.
    bool handOver(const QUrl& destination, const DropPayload& payload);

    FolderTilePtr m_folderTile;
    QPointer<AppState> m_appState;
    Environment m_env;
};
