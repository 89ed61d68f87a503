#pragma once

#include "Core/State/DragWatchTarget.h"
#include "Core/State/KeyCommandTarget.h"
#include "Model/ActionPanelState.h"
#include "Model/ControlPanelState.h"
#include "Model/DragOperation.h"
#include "Model/FocusDirection.h"
#include "Model/TileFrameState.h"
#include "Root/DataModel.h"
#include "Transfer/TransferJobs.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

class AppStateKeyObserver;
class FolderTileRefresher;
class QTimer;

// The one root state of the running program: the tile set on screen, both panels' states and sizes, the transfer
// jobs, the drag state and the keyboard focus. Made once at launch and reachable as AppState::shared(); belongs to
// the GUI thread, where every field is read and written.
//
// Observed fields emit their change signal when a different value is written (an equal one is stored silently);
// plain fields (menuBarImage, changeCount, menueShowingForTile) notify nobody.
//
// The key observer it makes and keeps works on this state through KeyCommandTarget, the operations its keys use; the
// drag watcher the application makes works on it through DragWatchTarget.
class AppState : public QObject, public KeyCommandTarget, public DragWatchTarget {
    Q_OBJECT
public:
    explicit AppState(QObject* parent = nullptr);
    ~AppState() override;

    // The program's state, or null before the launch has made it. setShared() is called once at launch; later calls
    // change nothing. A state that goes away clears it.
    static AppState* shared();
    static void setShared(AppState* state);

    AppStateKeyObserver* keyObserver() const { return m_keyObserver; }
    QString menuBarImage() const { return m_menuBarImage; }

    // The tile set on screen; null only until the first loadSet().
    DataModel* dataModel() const { return m_dataModel; }
    QTimer* dataModelUpdateTimer() const { return m_dataModelUpdateTimer; }

    // Every transfer job started since launch, and where each delivers.
    TransferJobs* transferJobs() const { return m_transferJobs; }

    // The last drag change count the drag watcher looked at.
    int changeCount() const override { return m_changeCount; }
    void setChangeCount(int count) override { m_changeCount = count; }
    bool dragging() const override { return m_tileFrame->dragging(); }
    void setDragging(bool on) override;
    std::optional<QUuid> menueShowingForTile() const { return m_menueShowingForTile; }

    ControlPanelState* controlPanelState() const override { return m_controlPanelState; }
    QSizeF minimumControlPanelSize() const { return m_minimumControlPanelSize; }
    QSizeF controlPanelSize() const { return m_controlPanelSize; }
    bool controlPanelIsKey() const override { return m_controlPanelIsKey; }
    // Written by the control panel's window: true when it becomes the active window, false when it stops being it.
    void setControlPanelIsKey(bool on);
    ActionPanelState* actionPanelState() const override { return m_actionPanelState; }
    // What the tile widgets draw by (layout mode, dragging, the focused tile, the debug visuals), kept by this state:
    // its dragging, focus and debug visuals live there, and their change signals here are passed on from it.
    const TileFrameState* tileFrameState() const { return m_tileFrame; }
    QSizeF actionPanelSize() const { return m_actionPanelSize; }

    // The Tile::id of the tile with the keyboard focus.
    std::optional<QUuid> focusedTileId() const { return m_tileFrame->focusedTileId(); }
    void setFocusedTileId(std::optional<QUuid> id);
    bool debugVisuals() const { return m_tileFrame->debugVisuals(); }
    void setDebugVisuals(bool on);
    bool startBackgroundUpdate() const { return m_startBackgroundUpdate; }
    void setStartBackgroundUpdate(bool on);

    // Loads tile set `set` (1 to 4) into a fresh model, replacing the one on screen without saving it; a set that
    // was never stored, or cannot be read, loads empty with that number. Then refreshes its folder tiles, recomputes
    // the panel sizes and focuses the first tile.
    void loadSet(int set) override;
    // The set before / after the current one, wrapping 1 <-> 4 (no model counts as set 1).
    void previousSet() override;
    void nextSet() override;
    void moveFocus(FocusDirection direction) override;
    void focusFirstTile();

    // The control panel's grids and window sizes from the tiles on screen; `windowSize` is the window's frame after
    // the user resized it, or nothing.
    void recalculatePanelSizes(std::optional<QSizeF> windowSize);
    void recalculateActionPanelSize();
    void recalculateActionPanelSizeAsync();

    // The one switch of layout mode: the six fields of the preset in their order, then the panel sizes.
    void enterLayoutMode() override;
    void leaveLayoutMode() override;

    // Refreshes the folder tiles now and then every `intervalSeconds` (replacing an earlier timer).
    void startUpdateTimer(double intervalSeconds);
    void refreshFolderTilesInBackground();
    // What refreshes the folder tiles in the background (made by the application, and outliving this state); its
    // follow-up refreshes read the model on screen. Without one the background refreshes do nothing.
    void setFolderTileRefresher(FolderTileRefresher* refresher);
    FolderTileRefresher* folderTileRefresher() const { return m_refresher; }

    // How the control panel is hidden (installed by the panel's owner): ordered out, the program no longer active.
    void setControlPanelHider(std::function<void()> hide) { m_hideControlPanel = std::move(hide); }
    void hideControlPanel() override;

    // What a tile's kind does with files pasted on it (the application hands the kinds' services over); without one
    // a paste does nothing.
    using TilePaste = std::function<void(const Tile& tile, const QStringList& paths)>;
    void setTilePaste(TilePaste paste) { m_tilePaste = std::move(paste); }
    // Hands the paths to the focused tile of the set on screen through the tile paste.
    void pasteOnFocusedTile(const QStringList& paths) override;

Q_SIGNALS:
    void dataModelChanged();
    // The current data model's record signals, passed on: a view connects to them once and follows every model the
    // state takes.
    void tilesChanged(bool animated);
    void recordsChanged(TileType kind);
    void draggingChanged();
    void minimumControlPanelSizeChanged();
    void controlPanelSizeChanged();
    void controlPanelIsKeyChanged();
    void actionPanelSizeChanged();
    void focusedTileIdChanged();
    void debugVisualsChanged();
    void startBackgroundUpdateChanged();

private:
    // Follows the model on screen: passes on its record signals, recomputes the panel sizes after its extent was
    // saved, refreshes the folder tiles it adds, and tells it how a folder chosen later finds the model shown then.
    void followModel(DataModel* previous, DataModel* current);
    void setDataModel(DataModel* model);
    void setMinimumControlPanelSize(QSizeF size);
    void setControlPanelSize(QSizeF size);
    void setActionPanelSize(QSizeF size);

    AppStateKeyObserver* m_keyObserver = nullptr;
    const QString m_menuBarImage = QStringLiteral("app.quillmarsh");
    QPointer<DataModel> m_dataModel;
    QTimer* m_dataModelUpdateTimer = nullptr;
    TransferJobs* m_transferJobs = nullptr;
    int m_changeCount = 0;
    std::optional<QUuid> m_menueShowingForTile;
    TileFrameState* m_tileFrame = nullptr;
    ControlPanelState* m_controlPanelState = nullptr;
    QSizeF m_minimumControlPanelSize{10, 10};
    QSizeF m_controlPanelSize{10, 10};
    bool m_controlPanelIsKey = false;
    ActionPanelState* m_actionPanelState = nullptr;
    QSizeF m_actionPanelSize{10, 10};
    bool m_startBackgroundUpdate = true;

    FolderTileRefresher* m_refresher = nullptr;
    bool m_recalculatingPanelSizes = false;
    std::function<void()> m_hideControlPanel;
    TilePaste m_tilePaste;
};
