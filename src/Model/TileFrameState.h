#pragma once

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <optional>

class ControlPanelState;

// What a tile's frame draws by apart from its own tile: layout mode (from the control panel's state), whether a file
// drag runs, the tile with the keyboard focus and the debug visuals. The application state owns the one instance and
// writes it; tile widgets take it, read-only, instead of the whole state.
class TileFrameState : public QObject {
    Q_OBJECT
public:
    // Follows `panel`'s layout mode; without a panel layout mode stays off.
    explicit TileFrameState(ControlPanelState* panel = nullptr, QObject* parent = nullptr);

    bool layoutMode() const;
    bool dragging() const { return m_dragging; }
    // The Tile::id of the tile with the keyboard focus.
    std::optional<QUuid> focusedTileId() const { return m_focusedTileId; }
    bool debugVisuals() const { return m_debugVisuals; }

    void setDragging(bool on);
    void setFocusedTileId(std::optional<QUuid> id);
    void setDebugVisuals(bool on);

Q_SIGNALS:
    void layoutModeChanged();
    void draggingChanged();
    void focusedTileIdChanged();
    void debugVisualsChanged();

private:
    QPointer<ControlPanelState> m_panel;
    bool m_dragging = false;
    std::optional<QUuid> m_focusedTileId;
    bool m_debugVisuals = false;
};
