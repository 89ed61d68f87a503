#include "Legacy/StashDropTarget.h"

#include "Core/Interaction/DropPayload.h"
#include "Model/AppState.h"
#include "Model/DataModel.h"

#include <QDropEvent>

DroppableViewCoordinator::DroppableViewCoordinator(AppState* appState, QString stashTileId, bool acceptsDrag,
                                                   QObject* parent)
    : QObject(parent), m_appState(appState), m_stashTileId(std::move(stashTileId)), m_acceptsDrag(acceptsDrag)
{
}

Qt::DropAction DroppableViewCoordinator::draggingEntered()
{
    setHovered(true);
    return Qt::CopyAction;
}

void DroppableViewCoordinator::draggingExited()
{
    setHovered(false);
}

bool DroppableViewCoordinator::performDragOperation(const QMimeData* mime)
{
    if (!m_acceptsDrag) {
        setHovered(false);
        return false;
    }
    const QList<QUrl> urls = localFileUrls(mime);
    if (urls.isEmpty())
        return false;
    if (DataModel* model = m_appState ? m_appState->dataModel() : nullptr) {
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

DoppableView::DoppableView(DroppableViewCoordinator* coordinator, QWidget* parent)
    : QWidget(parent), m_coordinator(coordinator)
{
    setObjectName(QStringLiteral("DoppableView"));
    setAcceptDrops(true);
}

void DoppableView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!offersLocalFiles(event->mimeData()))
        return event->ignore();
    event->setDropAction(m_coordinator ? m_coordinator->draggingEntered() : Qt::CopyAction);
    event->accept();
}

void DoppableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (m_coordinator)
        m_coordinator->draggingExited();
    event->accept();
}

void DoppableView::dropEvent(QDropEvent* event)
{
    if (m_coordinator && !m_coordinator->performDragOperation(event->mimeData()))
        return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
