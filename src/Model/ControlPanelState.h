#pragma once

#include "Model/PanelWindowState.h"
#include "Model/Tile.h"
#include "Model/TileGridCoordinate.h"

#include <QPointF>
#include <QRectF>

#include <optional>

// The control panel's view state: the shared window fields (PanelWindowState: visibility, exit and close actions,
// grid size), the grid size its tiles need, layout mode with the toolbar flags that go with it, pinning, and the
// tile being dragged in layout mode. Lives on the GUI thread.
//
// Observed fields emit their signal when a different value is written; grid sizes, grid coordinates and closures
// have no equality, so each write of those emits. Plain fields (activeGrabOffset, activeGridRect) emit nothing.
class ControlPanelState : public PanelWindowState {
    Q_OBJECT
public:
    explicit ControlPanelState(QObject* parent = nullptr);

    TileGridSize requiredGridSize() const { return m_requiredGridSize; }
    void setRequiredGridSize(TileGridSize size);

    bool layoutMode() const { return m_layoutMode; }
    void setLayoutMode(bool on);

    bool showToolbar() const { return m_showToolbar; }
    void setShowToolbar(bool on);
    bool showToolbarPin() const { return m_showToolbarPin; }
    void setShowToolbarPin(bool on);
    bool showToolbarEditLayout() const { return m_showToolbarEditLayout; }
    void setShowToolbarEditLayout(bool on);
    bool showToolbarReorderDone() const { return m_showToolbarReorderDone; }
    void setShowToolbarReorderDone(bool on);
    bool showToolbarProgressCircle() const { return m_showToolbarProgressCircle; }
    void setShowToolbarProgressCircle(bool on);
    bool showToolbarMenu() const { return m_showToolbarMenu; }
    void setShowToolbarMenu(bool on);
    bool showToolbarAddMenu() const { return m_showToolbarAddMenu; }
    void setShowToolbarAddMenu(bool on);
    bool isHoveringFavsAddingArea() const { return m_isHoveringFavsAddingArea; }
    void setIsHoveringFavsAddingArea(bool on);
    bool allowTranslucentBackground() const { return m_allowTranslucentBackground; }
    void setAllowTranslucentBackground(bool on);

    // The tile dragged on the grid; another copy of the same tile (same id) is stored silently.
    const std::optional<Tile>& active() const { return m_active; }
    void setActive(std::optional<Tile> tile);

    // The cell, from the dragged tile's top-left cell, at which the drag took hold of it. Plain field.
    const std::optional<TileGridCoordinate>& activeGrabOffset() const { return m_activeGrabOffset; }
    void setActiveGrabOffset(std::optional<TileGridCoordinate> offset) { m_activeGrabOffset = offset; }
    // Sets the grab offset from the drag's start location on the tile: whole cells, the fraction dropped toward
    // zero. Emits nothing.
    void setActiveGrabOffset(QPointF startLocation, double cellSize);

    const std::optional<TileGridCoordinate>& activeHovered() const { return m_activeHovered; }
    void setActiveHovered(std::optional<TileGridCoordinate> cell);

    // The grid's frame as the drop layer last saw it. Plain field.
    const std::optional<QRectF>& activeGridRect() const { return m_activeGridRect; }
    void setActiveGridRect(std::optional<QRectF> rect) { m_activeGridRect = rect; }

    bool pinned() const { return m_pinned; }
    void setPinned(bool on);

    // Writes the six fields that change with layout mode, in their fixed order: layoutMode, showToolbarReorderDone,
    // showToolbarPin, showToolbarProgressCircle, showToolbarMenu, showToolbarAddMenu. The panel sizes are not
    // recomputed here: callers switch layout mode through AppState::enterLayoutMode()/leaveLayoutMode().
    void applyLayoutModePreset(bool entering);

Q_SIGNALS:
    void requiredGridSizeChanged();
    void layoutModeChanged();
    void showToolbarChanged();
    void showToolbarPinChanged();
    void showToolbarEditLayoutChanged();
    void showToolbarReorderDoneChanged();
    void showToolbarProgressCircleChanged();
    void showToolbarMenuChanged();
    void showToolbarAddMenuChanged();
    void isHoveringFavsAddingAreaChanged();
    void allowTranslucentBackgroundChanged();
    void activeChanged();
    void activeHoveredChanged();
    void pinnedChanged();

private:
    TileGridSize m_requiredGridSize{4, 0};
    bool m_layoutMode = false;
    bool m_showToolbar = true;
    bool m_showToolbarPin = true;
    bool m_showToolbarEditLayout = true;
    bool m_showToolbarReorderDone = false;
    bool m_showToolbarProgressCircle = true;
    bool m_showToolbarMenu = true;
    bool m_showToolbarAddMenu = false;
    bool m_isHoveringFavsAddingArea = false;
    bool m_allowTranslucentBackground = true;
    std::optional<Tile> m_active;
    std::optional<TileGridCoordinate> m_activeGrabOffset;
    std::optional<TileGridCoordinate> m_activeHovered;
    std::optional<QRectF> m_activeGridRect;
    bool m_pinned = false;
};
