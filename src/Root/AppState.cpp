/*
 * Ties the tile set on screen to the sizes of both panels and to the keyboard focus. Loading a set
 * fills a fresh model, swaps it in and passes its signals on under this object's own, so views
 * stay connected across swaps. When a model reports a saved extent, the control panel is
 * recomputed directly and the action panel through runOnMain. Dragging, focus and debug visuals
 * live in the tile frame state, to which the setters here forward. A timer and the folder tile
 * refresher work on whichever model is current when they run.
 */
#include "Root/AppState.h"

#include "Core/State/AppStateKeyObserver.h"
#include "Core/Storage/TilesStorageService.h"
#include "Model/Observable.h"
#include "Model/PanelGeometry.h"
#include "Model/TileFocus.h"
#include "Platform/MainThread.h"
#include "Platform/PlatformServices.h"
#include "Root/TransferSounds.h"
#include "Services/FolderTileRefresher.h"
#include "Services/Log.h"
#include "Services/Logger.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
AppState* g_shared = nullptr;
}

AppState::AppState(QObject* parent) : QObject(parent)
{
    // Starting from the platform's present count keeps drags made before this state existed from
    // looking like a change. Without a global input service the count stays 0.
    if (const auto input = platform().globalInput)
        m_changeCount = input->dragChangeCount();
    m_controlPanelState = new ControlPanelState(this);
    m_tileFrame = new TileFrameState(m_controlPanelState, this);
    connect(m_tileFrame, &TileFrameState::draggingChanged, this, &AppState::draggingChanged);
    connect(m_tileFrame, &TileFrameState::focusedTileIdChanged, this, &AppState::focusedTileIdChanged);
    connect(m_tileFrame, &TileFrameState::debugVisualsChanged, this, &AppState::debugVisualsChanged);
    m_actionPanelState = new ActionPanelState(this);
    m_transferJobs = new TransferJobs(this);
    // Each job's closing sound, as it finishes.
    (new TransferSounds(this))->follow(m_transferJobs);
    // Last: the panel's key handling, active from now on.
    m_keyObserver = new AppStateKeyObserver(*this, this);
    m_keyObserver->startMonitoring();
}

AppState::~AppState()
{
    // The refresher outlives this state and its record source captures `this`, so the source has
    // to be taken away before the object is gone.
    setFolderTileRefresher(nullptr);
    if (m_dataModelUpdateTimer)
        m_dataModelUpdateTimer->stop();
    if (g_shared == this)
        g_shared = nullptr;
}

AppState* AppState::shared()
{
    return g_shared;
}

void AppState::setShared(AppState* state)
{
    // Set once; the one state lives until the process ends (a state that goes clears it on its way out).
    if (!state || g_shared) {
        // Passing the state that is already set, or null while none is set, returns silently. Only
        // an attempt to change the stored pointer is logged.
        if (state != g_shared)
            QLOG(QStringLiteral("The application state is already set; it is never replaced."));
        return;
    }
    g_shared = state;
}

void AppState::setDragging(bool on)
{
    m_tileFrame->setDragging(on);
}

void AppState::setControlPanelIsKey(bool on)
{
    if (assignIfChanged(m_controlPanelIsKey, on))
        Q_EMIT controlPanelIsKeyChanged();
}

void AppState::setFocusedTileId(std::optional<QUuid> id)
{
    m_tileFrame->setFocusedTileId(id);
}

void AppState::setDebugVisuals(bool on)
{
    m_tileFrame->setDebugVisuals(on);
}

void AppState::setStartBackgroundUpdate(bool on)
{
    if (assignIfChanged(m_startBackgroundUpdate, on))
        Q_EMIT startBackgroundUpdateChanged();
}

void AppState::setMinimumControlPanelSize(QSizeF size)
{
    if (assignIfChanged(m_minimumControlPanelSize, size))
        Q_EMIT minimumControlPanelSizeChanged();
}

void AppState::setControlPanelSize(QSizeF size)
{
    if (assignIfChanged(m_controlPanelSize, size))
        Q_EMIT controlPanelSizeChanged();
}

void AppState::setActionPanelSize(QSizeF size)
{
    if (assignIfChanged(m_actionPanelSize, size))
        Q_EMIT actionPanelSizeChanged();
}

void AppState::setDataModel(DataModel* model)
{
    DataModel* previous = m_dataModel;
    if (previous == model)
        return;
    // The new model is stored and connected before the signal goes out, so a slot that calls
    // dataModel() already gets the new one.
    m_dataModel = model;
    followModel(previous, model);
    Q_EMIT dataModelChanged();
    // Views drop their references on the signal; the old model goes once they have.
    if (previous)
        previous->deleteLater();
}

void AppState::pasteOnFocusedTile(const QStringList& paths)
{
    const std::optional<QUuid> focused = focusedTileId();
    if (!m_dataModel || !focused || !m_tilePaste)
        return;
    // The local list keeps the tile passed to the handler valid even if the paste changes the
    // model's own tiles. A focused id that matches no tile in the set drops the paste.
    const QList<Tile> tiles = m_dataModel->tiles();
    const auto tile = std::find_if(tiles.cbegin(), tiles.cend(), [&](const Tile& t) { return t.id == *focused; });
    if (tile != tiles.cend())
        m_tilePaste(*tile, paths);
}

void AppState::followModel(DataModel* previous, DataModel* current)
{
    // The old model lives on until its deferred deletion. Without this cut its late signals would
    // still reach the views as if they came from the model on screen.
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    if (!current)
        return;
    connect(current, &DataModel::tilesChanged, this, &AppState::tilesChanged);
    connect(current, &DataModel::recordsChanged, this, &AppState::recordsChanged);
    connect(current, &DataModel::extentSaved, this, [this] {
        recalculatePanelSizes(std::nullopt);
        recalculateActionPanelSizeAsync();
    });
    connect(current, &DataModel::folderTileAdded, this, [](const FolderTilePtr& record) { refreshFolderTile(record); });
    // A model copies this lookup into its folder chooser's answer, which may arrive after this
    // state is gone. The QPointer then makes the lookup return null instead of reaching a dead
    // object.
    current->setShownModelLookup(
        [state = QPointer<AppState>(this)]() -> DataModel* { return state ? state->dataModel() : nullptr; });
}

void AppState::loadSet(int set)
{
    // The model is filled before setDataModel() connects it, so the signals raised while loading
    // are not passed on and views learn of the whole set through dataModelChanged. Set 0 is not
    // read from storage and stays empty.
    auto* model = new DataModel(this);
    model->setSet(set);
    if (set != 0) {
        if (const std::optional<TilesConfig> config = TilesStorageService::loadTilesConfig(set))
            model->load(*config);
    }
    setDataModel(model);
    // This has to follow setDataModel(), because the refresh takes its folder tiles from the
    // current model.
    if (m_startBackgroundUpdate)
        refreshFolderTilesInBackground();
    runOnMain(this, [this] { recalculateActionPanelSize(); });
    recalculatePanelSizes(std::nullopt);
    focusFirstTile();
}

void AppState::previousSet()
{
    // From set 1 this gives 0, which wraps to 4. With no model the current set counts as 1, so the
    // result is 4 as well.
    int n = (m_dataModel ? m_dataModel->set() : 1) - 1;
    if (n < 1)
        n = 4;
    loadSet(n);
}

void AppState::nextSet()
{
    // From set 4 this gives 5, which wraps to 1. With no model it gives 2.
    int n = (m_dataModel ? m_dataModel->set() : 1) + 1;
    if (n >= 5)
        n = 1;
    loadSet(n);
}

void AppState::focusFirstTile()
{
    if (!m_dataModel)
        return;
    setFocusedTileId(TileFocus::firstTile(m_dataModel->tiles()));
}

void AppState::moveFocus(FocusDirection direction)
{
    if (!m_dataModel)
        return;
    setFocusedTileId(TileFocus::moveFocus(m_dataModel->tiles(), focusedTileId(), direction));
}

void AppState::recalculatePanelSizes(std::optional<QSizeF> windowSize)
{
    // A resize of the window that this computation causes calls back in here; that answer is already given.
    if (!m_dataModel || m_recalculatingPanelSizes)
        return;
    // The rollback clears the flag however the function is left, so the next resize by the user is
    // computed again.
    const QScopedValueRollback guard(m_recalculatingPanelSizes, true);
    // An empty set keeps these defaults for both size and minimum and leaves the grids in the
    // control panel state as they were.
    QSizeF size = PanelGeometry::emptyControlPanelSize;
    QSizeF minimum = PanelGeometry::emptyControlPanelSize;
    if (!m_dataModel->tiles().isEmpty()) {
        const TileGridSize extent = PanelGeometry::extentOf(m_dataModel->tiles());
        const PanelGeometry::ControlPanelGrid computed = PanelGeometry::controlPanelGrid(
            extent, m_controlPanelState->layoutMode(), m_controlPanelState->gridSize(), windowSize);
        m_controlPanelState->setRequiredGridSize(computed.required);
        m_controlPanelState->setGridSize(computed.grid);
        Logger::log(QStringLiteral("Calculated the grid size to ") + m_controlPanelState->gridSize().description()
                    + QStringLiteral(", internal: ") + computed.grid.description());
        // Both sizes are derived from the grids read back from the state, not from `computed`, so
        // the window matches what the state holds after its setters ran. The log line above shows
        // both values for the same reason.
        size = PanelGeometry::controlPanelSize(m_controlPanelState->gridSize());
        minimum = PanelGeometry::controlPanelSize(m_controlPanelState->requiredGridSize());
    }
    Logger::log(QStringLiteral("setting control panel size to ") + PanelGeometry::pointsText(size.width())
                + QStringLiteral("x") + PanelGeometry::pointsText(size.height()));
    setControlPanelSize(size);
    setMinimumControlPanelSize(minimum);
}

void AppState::recalculateActionPanelSize()
{
    if (!m_dataModel)
        return;
    // With no tiles only the window size falls back to the empty one; the action panel's grid
    // keeps its last value.
    QSizeF size = PanelGeometry::emptyActionPanelSize;
    if (!m_dataModel->tiles().isEmpty()) {
        const TileGridSize grid = PanelGeometry::actionPanelGrid(PanelGeometry::extentOf(m_dataModel->tiles()));
        m_actionPanelState->setGridSize(grid);
        size = PanelGeometry::actionPanelSize(grid);
    }
    setActionPanelSize(size);
}

void AppState::recalculateActionPanelSizeAsync()
{
    runOnMain(this, [this] { recalculateActionPanelSize(); });
}

void AppState::enterLayoutMode()
{
    // The preset comes first because the size computation reads the layout mode from the control
    // panel state. Leaving layout mode depends on the same order.
    m_controlPanelState->applyLayoutModePreset(true);
    recalculatePanelSizes(std::nullopt);
}

void AppState::leaveLayoutMode()
{
    m_controlPanelState->applyLayoutModePreset(false);
    recalculatePanelSizes(std::nullopt);
}

void AppState::startUpdateTimer(double intervalSeconds)
{
    if (m_dataModelUpdateTimer) {
        // Deletion is deferred, so the old timer is stopped explicitly to keep it from firing
        // beside its replacement.
        m_dataModelUpdateTimer->stop();
        m_dataModelUpdateTimer->deleteLater();
        m_dataModelUpdateTimer = nullptr;
    }
    if (m_startBackgroundUpdate)
        refreshFolderTilesInBackground();
    m_dataModelUpdateTimer = new QTimer(this);
    m_dataModelUpdateTimer->setTimerType(Qt::CoarseTimer);
    // An interval of 2.5 seconds becomes 2500 ms. A negative, infinite or NaN interval becomes 0,
    // with which a QTimer fires as often as the event loop comes round.
    const double ms = std::isfinite(intervalSeconds) ? std::max(0.0, intervalSeconds * 1000.0) : 0.0;
    m_dataModelUpdateTimer->setInterval(std::chrono::milliseconds(static_cast<qint64>(ms)));
    connect(m_dataModelUpdateTimer, &QTimer::timeout, this, [this] {
        // The flag is read at each timeout, so switching background updates off silences the timer
        // without stopping it, and switching them on resumes at the next tick.
        if (m_startBackgroundUpdate)
            refreshFolderTilesInBackground();
    });
    m_dataModelUpdateTimer->start();
}

void AppState::setFolderTileRefresher(FolderTileRefresher* refresher)
{
    // The outgoing refresher must lose its source, or it would go on reading this state's model
    // after being replaced.
    if (m_refresher)
        m_refresher->setRecordSource({});
    m_refresher = refresher;
    if (m_refresher)
        m_refresher->setRecordSource([this]() -> QList<FolderTilePtr> {
            // The model is looked up when the refresher asks, so a set loaded in the meantime is
            // the one it gets.
            return m_dataModel ? m_dataModel->folderTiles() : QList<FolderTilePtr>();
        });
}

void AppState::refreshFolderTilesInBackground()
{
    if (!m_dataModel || !m_refresher)
        return;
    m_refresher->refresh(m_dataModel->folderTiles());
}

void AppState::hideControlPanel()
{
    if (m_hideControlPanel)
        m_hideControlPanel();
}
