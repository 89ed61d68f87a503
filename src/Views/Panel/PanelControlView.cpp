#include "Views/Panel/PanelControlView.h"

#include "Model/PanelGeometry.h"
#include "Platform/NotificationCenter.h"
#include "Root/AppState.h"
#include "Views/Panel/PanelChrome.h"
#include "Views/Panel/PanelViewEmpty.h"
#include "Views/Panel/PanelViewToolbar.h"
#include "Views/Panel/ToolbarSlot.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace {
constexpr int kUnbounded = 10000;
} // namespace

PanelControlView::PanelControlView(AppState* state, Environment actions, TileGridFactory makeGrid, QWidget* parent)
    : QWidget(parent), m_state(state), m_env(std::move(actions)), m_makeGrid(std::move(makeGrid)),
      m_column(new QVBoxLayout()), m_compact(new PanelViewToolbar(state, m_env.hidePanel, this)),
      m_toolbar(new PanelToolbarView(state, {m_env.setFloating, m_env.makeMoreMenu}, this)),
      m_toolbarSlot(new ToolbarSlot(m_toolbar, PanelChrome::toolbarHeight, this))
{
    setObjectName(QStringLiteral("PanelControlView"));
    m_column->setContentsMargins(PanelChrome::sideMargin, 0, PanelChrome::sideMargin, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_compact);
    m_column->addStretch(1);
    // The toolbar spans the panel's whole width: it keeps its own padding at the sides, so that a panel two cells
    // wide has room for its controls and the More menu with its arrow.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(m_column, 1);
    outer->addWidget(m_toolbarSlot);

    ControlPanelState* panel = m_state->controlPanelState();
    connect(m_state, &AppState::dataModelChanged, this, &PanelControlView::refreshBody);
    connect(m_state, &AppState::tilesChanged, this, &PanelControlView::refreshBody);
    connect(panel, &ControlPanelState::showToolbarChanged, this, &PanelControlView::refreshToolbar);
    // The panel keeps the toolbar's room until it has slid out.
    connect(m_toolbarSlot, &ToolbarSlot::roomChanged, this, &PanelControlView::refreshLimits);
    connect(panel, &ControlPanelState::layoutModeChanged, this, &PanelControlView::refreshLimits);
    connect(m_state, &AppState::controlPanelSizeChanged, this, &PanelControlView::refreshLimits);
    connect(m_state, &AppState::minimumControlPanelSizeChanged, this, &PanelControlView::refreshLimits);
    NotificationCenter::shared().observe(Notifications::openSettings, this, [this](const QVariant&) {
        if (m_env.openSettings)
            m_env.openSettings();
    });
    refreshBody();
    refreshToolbar();
}

QSize PanelControlView::minimumFor(const QSizeF& minimumPanelSize, bool showToolbar)
{
    return PanelChrome::controlPanelWindowSize(minimumPanelSize, showToolbar).toSize();
}

QSize PanelControlView::maximumFor(const QSizeF& panelSize, bool layoutMode, bool showToolbar)
{
    if (layoutMode)
        return QSize(kUnbounded, kUnbounded);
    return PanelChrome::controlPanelWindowSize(panelSize, showToolbar).toSize();
}

void PanelControlView::refreshBody()
{
    const DataModel* model = m_state->dataModel();
    const bool hasTiles = model && !model->tiles().isEmpty();
    if (hasTiles && !m_grid) {
        if (m_empty) {
            m_empty->hide();
            m_empty->deleteLater();
        }
        m_empty = nullptr;
        m_grid = m_makeGrid ? m_makeGrid(m_state, true, ViewContext::control, this)
                            : makeTileGridPlaceholder(m_state, ViewContext::control, this);
        m_column->insertWidget(1, m_grid, 0, Qt::AlignLeft | Qt::AlignTop);
    } else if (!hasTiles && !m_empty) {
        if (m_grid) {
            m_grid->hide();
            m_grid->deleteLater();
        }
        m_grid = nullptr;
        m_empty = new PanelViewEmpty(m_state, this);
        m_column->insertWidget(1, m_empty, 0, Qt::AlignTop);
    }
    refreshLimits();
}

void PanelControlView::refreshToolbar()
{
    // A hidden panel shows the outcome at once when it comes back.
    m_toolbarSlot->setShown(m_state->controlPanelState()->showToolbar(), isVisible());
    refreshLimits();
}

void PanelControlView::refreshLimits()
{
    const ControlPanelState* panel = m_state->controlPanelState();
    const bool toolbar = m_toolbarSlot->occupiesRoom();
    setMinimumSize(minimumFor(m_state->minimumControlPanelSize(), toolbar));
    setMaximumSize(maximumFor(m_state->controlPanelSize(), panel->layoutMode(), toolbar));
    // A window manager counts the window's resize steps from its base size: the room around a grid of no cells.
    // Without it the steps count from zero and a window manager snaps the panel below its content's size.
    if (QWidget* top = window(); top != this)
        top->setBaseSize(minimumFor(PanelGeometry::controlPanelSize({0, 0}), toolbar));
}

void PanelControlView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_state->recalculatePanelSizes(std::nullopt);
    refreshLimits();
    m_state->controlPanelState()->setPanelWindowVisible(true);
}

void PanelControlView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_state->controlPanelState()->setPanelWindowVisible(false);
}

void PanelControlView::keyPressEvent(QKeyEvent* event)
{
    const auto& exit = m_state->controlPanelState()->onExitCommand();
    if (event->key() == Qt::Key_Escape && exit) {
        exit();
        return;
    }
    QWidget::keyPressEvent(event);
}
