/*
 * Shows the tile grid only while the current set has tiles, and keeps this widget at a fixed size
 * derived from the application state. Signals about the data model and the tiles lead to
 * refreshBody, which creates or drops the grid; the size signal leads to refreshSize. The
 * constructor calls both once, so the view is right before any signal arrives.
 */
#include "Views/Panel/PanelActionView.h"

#include "Root/AppState.h"
#include "Views/Panel/PanelChrome.h"

#include <QKeyEvent>
#include <QVBoxLayout>

PanelActionView::PanelActionView(AppState* state, TileGridFactory makeGrid, QWidget* parent)
    : QWidget(parent), m_state(state), m_makeGrid(std::move(makeGrid)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("PanelActionView"));
    // The grid sits in a layout, which gives it the size it asks for whenever its tiles change.
    m_column->setContentsMargins(PanelChrome::actionPanelPadding, PanelChrome::actionPanelPadding,
                                 PanelChrome::actionPanelPadding, PanelChrome::actionPanelPadding);
    m_column->setSpacing(0);
    setFocusPolicy(Qt::NoFocus);
    connect(m_state, &AppState::dataModelChanged, this, &PanelActionView::refreshBody);
    connect(m_state, &AppState::tilesChanged, this, &PanelActionView::refreshBody);
    connect(m_state, &AppState::actionPanelSizeChanged, this, &PanelActionView::refreshSize);
    refreshBody();
    refreshSize();
}

QSize PanelActionView::sizeFor(const QSizeF& actionPanelSize)
{
    // Only the height grows, by 28: with two rows a computed height of 68 becomes 96.
    return PanelChrome::actionPanelWindowSize(actionPanelSize).toSize();
}

void PanelActionView::refreshBody()
{
    const DataModel* model = m_state->dataModel();
    const bool hasTiles = model && !model->tiles().isEmpty();
    // Nothing to do when the grid's presence already matches: going from three tiles to two keeps
    // the grid, going from one to none drops it.
    if (hasTiles == !m_grid.isNull())
        return;
    if (!hasTiles) {
        // Deletion waits for the event loop, so the grid is hidden at once and the pointer cleared
        // by hand; otherwise a refresh before then would still find the old grid.
        m_grid->hide();
        m_grid->deleteLater();
        m_grid = nullptr;
        return;
    }
    m_grid = m_makeGrid ? m_makeGrid(m_state, false, ViewContext::action, this)
                        : makeTileGridPlaceholder(m_state, ViewContext::action, this);
    m_column->addWidget(m_grid, 0, Qt::AlignLeft | Qt::AlignTop);
}

void PanelActionView::refreshSize()
{
    setFixedSize(sizeFor(m_state->actionPanelSize()));
}

void PanelActionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_state->recalculateActionPanelSizeAsync();
}

void PanelActionView::keyPressEvent(QKeyEvent* event)
{
    // The control panel's exit command serves both panels.
    const auto& exit = m_state->controlPanelState()->onExitCommand();
    // Without an exit command, Escape goes on to the base class like other keys.
    if (event->key() == Qt::Key_Escape && exit) {
        exit();
        return;
    }
    QWidget::keyPressEvent(event);
}
