/*
 * Joins a tile's input, its content and its painted frame in one widget. The drop controller
 * reports hover and the running delay; the frame turns the first into a shaded fill and the second
 * into an animation that drives the overlay's line. The shared frame state adds layout mode,
 * dragging, focus and debug visuals, each change of which leads to a repaint or to syncOverlay().
 * Layers are stacked as frame, content, overlay, and placeLayers() keeps all three the same size.
 */
#include "Features/Tiles/TileTemplateView.h"

#include "Features/Tiles/TileDropController.h"
#include "Features/Tiles/TilePainting.h"
#include "Model/Settings.h"
#include "Model/TileFrameState.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

// The layer over the content: hover line, focus ring and debug label. It never takes input.
class TileFrameOverlay : public QWidget {
public:
    explicit TileFrameOverlay(TileTemplateView* frame) : QWidget(frame), m_frame(frame)
    {
        setObjectName(QStringLiteral("TileFrameOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = rect();
        if (m_frame->isHoverExpandActivating())
            paintHoverLine(p, bounds, m_frame->hoverLineWidth());
        if (m_frame->showsFocusRing())
            paintFocusRing(p, bounds);
        if (m_frame->showsDebugLabel())
            paintDebugLabel(p, bounds, m_frame->m_tile.position, palette());
    }

private:
    // The frame is the overlay's parent and deletes it, so a plain pointer is enough.
    TileTemplateView* m_frame;
};

TileTemplateView::TileTemplateView(const Tile& tile, const TileFrameState* frameState, ViewContext context,
                                   TileServicePtr service, Options options, Environment env, QWidget* content,
                                   QWidget* parent)
    : TileDropView(nullptr, parent), m_tile(tile), m_frameState(frameState), m_context(context),
      m_service(std::move(service)), m_options(options), m_env(std::move(env)), m_content(content)
{
    setObjectName(QStringLiteral("TileTemplateView"));
    // Qt then fills no background before paintEvent(), so what lies behind shows at the rounded
    // corners and through the translucent fill.
    setAttribute(Qt::WA_NoSystemBackground);

    TileDropController::Options dropOptions;
    dropOptions.allowDrop = m_options.allowDrop;
    TileDropController::Environment dropEnv;
    dropEnv.allowHoverExpand = m_env.allowHoverExpand;
    // The setting is read at each call, so a changed delay applies without building the tile
    // again.
    dropEnv.hoverDelay = [] { return Settings::showSubdirectoriesMenuTimeout.read(); };
    dropEnv.time = m_env.time;
    dropEnv.modifiers = m_env.modifiers;
    auto* dropController = new TileDropController(m_service, dropOptions, std::move(dropEnv), this);
    setController(dropController);
    // The anchor is worked out when asked for, as the tile may have moved or been resized since. A
    // hidden tile has none.
    dropController->setMenuAnchor([this]() -> std::optional<TileMenuAnchor> {
        QWidget* top = window();
        if (!top || !isVisible())
            return std::nullopt;
        return TileMenuAnchor{QRect(mapTo(top, QPoint(0, 0)), size()), top};
    });
    connect(dropController, &TileDropController::hoveredChanged, this, [this](bool on) {
        m_hovered = on;
        update();
    });
    connect(dropController, &TileDropController::hoverExpandActivatingChanged, this, &TileTemplateView::startHoverLine);

    // The animation runs from 0 to 1 rather than over a width, so hoverLineWidth() follows a
    // resize in mid-run: at 0.5 a tile 120 wide has a line of 60.
    m_hoverLine = new QVariantAnimation(this);
    m_hoverLine->setEasingCurve(QEasingCurve::InOutQuad);
    m_hoverLine->setStartValue(0.0);
    m_hoverLine->setEndValue(1.0);
    // Connected only after the start and end values are set, because syncOverlay() needs
    // m_overlay, which is not created until further down.
    connect(m_hoverLine, &QVariantAnimation::valueChanged, this, &TileTemplateView::syncOverlay);

    // Drags and clicks over the content reach the frame, its parent.
    if (m_content)
        m_content->setParent(this);
    if (m_options.allowTap)
        setTapService(m_service);
    connect(this, &TileDropView::pressedChanged, this, qOverload<>(&QWidget::update));
    m_overlay = new TileFrameOverlay(this);

    if (m_frameState) {
        connect(m_frameState, &TileFrameState::layoutModeChanged, this, &TileTemplateView::applyLayoutMode);
        connect(m_frameState, &TileFrameState::draggingChanged, this, qOverload<>(&QWidget::update));
        connect(m_frameState, &TileFrameState::focusedTileIdChanged, this, &TileTemplateView::syncOverlay);
        connect(m_frameState, &TileFrameState::debugVisualsChanged, this, &TileTemplateView::syncOverlay);
    }
    // This must come after the overlay, the animation and the controller exist, as it reaches all
    // of them through syncOverlay().
    applyLayoutMode();
    placeLayers();
}

TileTemplateView::~TileTemplateView() = default;

bool TileTemplateView::layoutMode() const
{
    return m_frameState && m_frameState->layoutMode();
}

bool TileTemplateView::isHoverExpandActivating() const
{
    return controller()->isHoverExpandActivating();
}

double TileTemplateView::hoverLineWidth() const
{
    return m_hoverLine->currentValue().toDouble() * width();
}

bool TileTemplateView::showsFocusRing() const
{
    // The ring needs the control context, and layout mode hides it even on the focused tile.
    return m_context == ViewContext::control && !layoutMode() && m_frameState
           && m_frameState->focusedTileId() == m_tile.id;
}

bool TileTemplateView::showsDebugLabel() const
{
    return m_frameState && m_frameState->debugVisuals();
}

void TileTemplateView::syncOverlay()
{
    // Shown only while it draws something (on nearly every tile it is idle), so the panel's shows and paints skip it.
    m_overlay->setVisible(isHoverExpandActivating() || showsFocusRing() || showsDebugLabel());
    // setVisible() does nothing on an overlay that is already shown, so each step of the growing
    // line needs this repaint.
    m_overlay->update();
}

void TileTemplateView::applyLayoutMode()
{
    const bool layout = layoutMode();
    // In layout mode the tile takes neither drops nor clicks: the grid's cells take them.
    if (layout && controller()->hovered())
        controller()->dragExited();
    // A hover still under way was ended above, while the controller could be told; it is the
    // controller's hovered() that counts there, since the frame's is also true for a mere press.
    setTakesInput(!layout);
    update();
    syncOverlay();
}

void TileTemplateView::startHoverLine(bool activating)
{
    m_hoverLine->stop();
    if (activating) {
        // The setting is in seconds and the animation takes milliseconds: 0.5 becomes 500. A delay
        // of zero still gets 1, so the animation has a length to run.
        m_hoverLine->setDuration(qMax(1, qRound(Settings::showSubdirectoriesMenuTimeout.read() * 1000.0)));
        m_hoverLine->start();
    } else {
        // Stopping leaves the value where it was; going back to time 0 makes the line's width 0
        // again.
        m_hoverLine->setCurrentTime(0);
    }
    // valueChanged is not sent when the value stays the same, so the overlay's visibility is
    // settled here in either case.
    syncOverlay();
}

void TileTemplateView::placeLayers()
{
    const QRect bounds = rect();
    if (m_content)
        m_content->setGeometry(bounds);
    // The overlay over the content.
    m_overlay->setGeometry(bounds);
    // Siblings are drawn in stacking order, so without this the content could cover the hover line
    // and the ring.
    m_overlay->raise();
}

void TileTemplateView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeLayers();
}

void TileTemplateView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const bool layout = layoutMode();
    if (layout)
        paintLayoutBackground(p, bounds, palette(), Settings::panelOpacity.read() == SettingPanelOpacity::solid);
    // Layout mode turns off both the dashes and the shade, so the tile keeps its plain tint and
    // border over the background painted above.
    const bool dashed = !layout && m_frameState && m_frameState->dragging();
    paintTileShape(p, bounds, m_tile.tint, !layout && hovered(), dashed, palette());
}
