#include "Features/Tiles/TileDropController.h"

#include "Services/Log.h"

#include <QWidget>

namespace {
// The moment as the log lines give it: "2026-01-31 17:04:05 +0000".
QString dateDescription()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss '+0000'"));
}
} // namespace

#include <QDateTime>

TileDropController::TileDropController(TileServicePtr service, Options options, Environment env, QObject* parent)
    : QObject(parent), m_service(std::move(service)), m_options(options), m_env(std::move(env)), m_clock(*m_env.time)
{
    if (!m_env.modifiers)
        m_env.modifiers = liveKeyboardModifiers;
    connect(&m_clock, &HoverClock::restTick, this, [this] { dragUpdated(m_moveAllowed); });
}

DragOperation TileDropController::currentOperation() const
{
    const bool alt = m_env.modifiers().testFlag(Qt::AltModifier);
    return m_service ? m_service->dragOperation(alt, m_moveAllowed) : DragOperation::move;
}

DragOperation TileDropController::dragEntered(bool moveAllowed)
{
    m_moveAllowed = moveAllowed;
    QLOG_AT(GlintrowLogLevel::Debug, QString(), QStringLiteral("draggingEntered()"),
            QStringLiteral("Dragging entered at time %1").arg(dateDescription()));
    setHovered(true);
    if (hoverExpandAllowed()) {
        setActivating(true);
        m_clock.start();
    }
    return currentOperation();
}

DragOperation TileDropController::dragUpdated(bool moveAllowed)
{
    m_moveAllowed = moveAllowed;
    if (hoverExpandAllowed() && m_clock.isRunning()) {
        const double delay = m_env.hoverDelay ? m_env.hoverDelay() : 1.0;
        if (m_clock.reached(delay)) {
            const std::optional<TileMenuAnchor> anchor = m_anchor ? m_anchor() : std::nullopt;
            if (anchor && anchor->window) {
                setActivating(false);
                m_clock.stop();
                if (m_service)
                    m_service->showMenu(anchor->bounds, anchor->window);
            }
        }
    }
    return currentOperation();
}

void TileDropController::dragExited()
{
    QLOG_AT(GlintrowLogLevel::Debug, QString(), QStringLiteral("draggingExited()"),
            QStringLiteral("Dragging exited at time %1").arg(dateDescription()));
    setHovered(false);
    setActivating(false);
    m_clock.stop();
}

bool TileDropController::dropped(const DragOffer& drag)
{
    // The drop ends the hover as leaving does; a drop made before the delay would otherwise leave the line showing.
    setHovered(false);
    setActivating(false);
    m_clock.stop();
    if (!m_options.allowDrop || !m_service)
        return false;
    // Files that vanished since the drag entered leave an empty payload; the service still gets the drop, which
    // ends the drag's menus and panel whatever it carried, and refuses it.
    return m_service->dropFiles(DropPayload::read(drag, m_env.modifiers));
}

void TileDropController::setHovered(bool on)
{
    if (m_hovered == on)
        return;
    m_hovered = on;
    Q_EMIT hoveredChanged(on);
}

void TileDropController::setActivating(bool on)
{
    if (m_activating == on)
        return;
    m_activating = on;
    Q_EMIT hoverExpandActivatingChanged(on);
}
