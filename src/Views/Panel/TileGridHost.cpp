/*
 * Supplies an empty widget that keeps the pixel size of a panel's tile grid, following the grid
 * size of the control or action panel as its context says.
 */
#include "Views/Panel/TileGridHost.h"

#include "Model/PanelGeometry.h"
#include "Root/AppState.h"

namespace {
// Takes the size of the panel's grid, and nothing else.
class TileGridPlaceholder : public QWidget {
public:
    TileGridPlaceholder(AppState* state, ViewContext context, QWidget* parent)
        : QWidget(parent), m_state(state), m_context(context)
    {
        setObjectName(QStringLiteral("TileGridPlaceholder"));
        auto refresh = [this] { setFixedSize(gridSize()); };
        // Both panels are listened to whatever the context; a change in the other one just sets
        // the same size again.
        connect(state->controlPanelState(), &ControlPanelState::gridSizeChanged, this, refresh);
        connect(state->actionPanelState(), &ActionPanelState::gridSizeChanged, this, refresh);
        refresh();
    }

private:
    QSize gridSize() const
    {
        const TileGridSize grid = m_context == ViewContext::control ? m_state->controlPanelState()->gridSize()
                                                                    : m_state->actionPanelState()->gridSize();
        // Cells become pixels by the pitch alone: a grid of 4 by 3 is four pitches wide and three
        // high.
        return QSize(PanelGeometry::cellPitch * grid.width, PanelGeometry::cellPitch * grid.height);
    }
    AppState* m_state;
    ViewContext m_context;
};
} // namespace

QWidget* makeTileGridPlaceholder(AppState* state, ViewContext context, QWidget* parent)
{
    return new TileGridPlaceholder(state, context, parent);
}
