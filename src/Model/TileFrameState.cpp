/*
 * Gathers the state tile frames draw by: layout mode is read through from the panel and its signal
 * forwarded, while the other values are held here and signalled when assignIfChanged reports a
 * change.
 */
#include "Model/TileFrameState.h"

#include "Model/ControlPanelState.h"
#include "Model/Observable.h"

TileFrameState::TileFrameState(ControlPanelState* panel, QObject* parent) : QObject(parent), m_panel(panel)
{
    if (panel)
        connect(panel, &ControlPanelState::layoutModeChanged, this, &TileFrameState::layoutModeChanged);
}

bool TileFrameState::layoutMode() const
{
    // The QPointer turns null when the panel is destroyed, so this then answers false.
    return m_panel && m_panel->layoutMode();
}

void TileFrameState::setDragging(bool on)
{
    if (assignIfChanged(m_dragging, on))
        Q_EMIT draggingChanged();
}

void TileFrameState::setFocusedTileId(std::optional<QUuid> id)
{
    if (assignIfChanged(m_focusedTileId, id))
        Q_EMIT focusedTileIdChanged();
}

void TileFrameState::setDebugVisuals(bool on)
{
    if (assignIfChanged(m_debugVisuals, on))
        Q_EMIT debugVisualsChanged();
}
