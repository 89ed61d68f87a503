/*
 * Turns drags over a widget into additions to one shelf. The widget passes its drag steps to the
 * coordinator, which tracks hover, reduces a drop to its local files and gives those to the data
 * model.
 */
#include "Legacy/StashDropTarget.h"

#include "Core/Interaction/DropPayload.h"
#include "Root/AppState.h"
#include "Root/DataModel.h"

DroppableViewCoordinator::DroppableViewCoordinator(AppState* appState, QString stashTileId, bool acceptsDrag,
                                                   QObject* parent)
    : QObject(parent), m_appState(appState), m_stashTileId(std::move(stashTileId)), m_acceptsDrag(acceptsDrag)
{
}

DragOperation DroppableViewCoordinator::dragEntered(bool)
{
    setHovered(true);
    return DragOperation::copy;
}

void DroppableViewCoordinator::dragExited()
{
    setHovered(false);
}

bool DroppableViewCoordinator::dropped(const DragOffer& drag)
{
    if (!m_acceptsDrag) {
        setHovered(false);
        return false;
    }
    const QList<QUrl> urls = localFileUrls(drag);
    if (urls.isEmpty())
        return false;
    if (DataModel* model = m_appState ? m_appState->dataModel() : nullptr) {
        // The flag latches: the first addition the model answers with false raises it and signals,
        // and later repeats stay silent.
        if (!model->addFilesToShelf(m_stashTileId, urls) && !m_urlsAddedTwice) {
            m_urlsAddedTwice = true;
            Q_EMIT urlsAddedTwiceChanged(true);
        }
    }
    setHovered(false);
    return true;
}

void DroppableViewCoordinator::setHovered(bool on)
{
    if (m_hovered == on)
        return;
    m_hovered = on;
    Q_EMIT hoveredChanged(on);
}

DoppableView::DoppableView(DroppableViewCoordinator* coordinator, QWidget* parent) : FileDropView(coordinator, parent)
{
    setObjectName(QStringLiteral("DoppableView"));
    // The coordinator may be destroyed before the view, so its decisions pointer is cleared then
    // and no later drag reaches a dead object.
    if (coordinator)
        connect(coordinator, &QObject::destroyed, this, [this] { setDecisions(nullptr); });
}
