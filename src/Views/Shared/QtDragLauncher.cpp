#include "Views/Shared/QtDragLauncher.h"

#include <QCoreApplication>
#include <QDrag>

void QtDragLauncher::start(DragRequest request, std::function<void(Qt::DropAction)> finished)
{
    QObject* source = request.source ? request.source.data() : QCoreApplication::instance();
    auto* drag = new QDrag(source);
    QMimeData* mime = request.mime.release();
    drag->setMimeData(mime);
    if (!request.pixmap.isNull()) {
        drag->setPixmap(request.pixmap);
        drag->setHotSpot(request.hotSpot);
    }
    m_running = mime;
    const Qt::DropAction result = drag->exec(request.supportedActions, request.defaultAction);
    m_running = nullptr;
    drag->deleteLater();
    if (finished)
        finished(result);
}
