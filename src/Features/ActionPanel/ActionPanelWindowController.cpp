/*
 * Builds the action panel's window empty, fills it on first need, then places and shows it. Size
 * and place have different sources: the autosaved frame gives the size back, while each show()
 * works out the position afresh from the pointer or an edge tab. Resizes of the visible window
 * make AppState recalculate the panel's size.
 */
#include "Features/ActionPanel/ActionPanelWindowController.h"

#include "Features/ActionPanel/ActionPanelWindow.h"
#include "Platform/DefaultsStore.h"
#include "Platform/PlatformServices.h"
#include "Root/AppState.h"
#include "Services/Log.h"
#include "Views/Shared/ActivatingBackgroundView.h"
#include "Views/Shared/WindowFrameAutosave.h"
#include "Views/Shared/WindowPlacement.h"

#include <QCursor>
#include <QLayout>

namespace {
constexpr qreal kAboveTab = 10;
} // namespace

ActionPanelWindowController::ActionPanelWindowController(const Content& content, int width, int height, AppState* state)
    : ActionPanelWindowController(content, width, height, state, sharedDefaults())
{
}

ActionPanelWindowController::ActionPanelWindowController(const Content& content, int width, int height, AppState* state,
                                                         DefaultsStore& store)
    : m_state(state), m_makeContent(content)
{
    m_window = std::make_unique<ActionPanelWindow>(QSize(width, height), nullptr);
    ActivatingBackgroundView* background = m_window->backgroundView();
    const auto& hints = platform().windowHints;
    background->setCompositing(hints && hints->isCompositing());
    background->setMovable(false);
    // The panel never becomes the active window: a click only brings it to the front.
    connect(background, &ActivatingBackgroundView::activated, m_window.get(), &QWidget::raise);
    m_autosave = new WindowFrameAutosave(m_window.get(), frameName, store);
    restoreFrameOrCentre();
    connect(m_window.get(), &ActionPanelWindow::resized, this, [this] {
        // Resizes made before the window is on screen, as when show() restores the frame, are not
        // passed on.
        if (!m_window->isVisible())
            return;
        QLOG_AT(GlintrowLogLevel::Debug, QString(), QStringLiteral("windowDidResize"),
                QStringLiteral("windowDidResize"));
        if (m_state)
            m_state->recalculateActionPanelSizeAsync();
    });
}

ActionPanelWindowController::~ActionPanelWindowController() = default;

void ActionPanelWindowController::restoreFrameOrCentre()
{
    m_window->fitToContent();
    if (m_autosave->restore())
        return;
    centreOnPrimaryScreen(m_window.get());
}

void ActionPanelWindowController::ensureContent()
{
    if (!m_window || hasContent() || !m_makeContent)
        return;
    m_window->setContent(m_makeContent());
    // The factory serves once; dropping it also frees whatever it captured.
    m_makeContent = nullptr;
    // The restore in the constructor ran on an empty window, so the frame is applied again now
    // that the content's size limits count.
    restoreFrameOrCentre();
}

bool ActionPanelWindowController::hasContent() const
{
    return m_window && m_window->content();
}

ActivatingBackgroundView* ActionPanelWindowController::visualEffect() const
{
    return m_window ? m_window->backgroundView() : nullptr;
}

QPointF ActionPanelWindowController::topLeft(const QRectF& anchor, std::optional<Area> area, const QPointF& pointer,
                                             const QSizeF& size)
{
    // A 200 by 100 panel with the pointer at (500, 300) gets its corner at (400, 250).
    if (!area)
        return QPointF(pointer.x() - size.width() * 0.5, pointer.y() - size.height() * 0.5);
    if (*area == Area::left)
        return QPointF(anchor.x(), anchor.top() - kAboveTab);
    // Lines up the right edges: for a panel 200 wide and a tab at x 1900, y 400, width 20, the
    // corner is at x 1900 + 20 - 200 = 1720 and y 400 - 10 = 390.
    return QPointF(anchor.x() + anchor.width() - size.width(), anchor.top() - kAboveTab);
}

QPoint ActionPanelWindowController::pointerPosition() const
{
    if (const auto& input = platform().globalInput)
        return input->pointerPosition();
    return QCursor::pos();
}

void ActionPanelWindowController::show(const QRectF& anchor, std::optional<Area> area)
{
    if (!m_window)
        return;
    ensureContent();
    // The saved frame gives the last size back; the place is decided now.
    m_autosave->restore();
    // The size must be settled before topLeft() runs, since centring and right alignment both
    // depend on it.
    m_window->fitToContent();
    const QPointF at = topLeft(anchor, area, pointerPosition(), m_window->size());
    // Centring can give half pixels, as with an odd width, so the corner is rounded to whole ones.
    m_window->move(at.toPoint());
    m_window->show();
    m_window->raise();
}

void ActionPanelWindowController::hide()
{
    if (m_window)
        m_window->hide();
}

void ActionPanelWindowController::setOpaque(bool opaque)
{
    if (ActivatingBackgroundView* background = visualEffect())
        background->setOpaque(opaque);
}
