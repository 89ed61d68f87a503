#include "Views/Shared/QtDragLauncher.h"

#include "Platform/PlatformServices.h"

#include <QCoreApplication>
#include <QDrag>
#include <QTimer>

namespace {
constexpr int dropDataLifetimeMs = 60 * 1000;
} // namespace

QtDragLauncher::QtDragLauncher() = default;

QtDragLauncher::~QtDragLauncher() = default;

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
    m_newest = mime;
    if (!m_requestGuard && platform().dragRequestGuards)
        m_requestGuard = platform().dragRequestGuards->install([this] { return m_newest.data(); });
    const Qt::DropAction result = drag->exec(request.supportedActions, request.defaultAction);
    m_running = nullptr;
    // Qt keeps the drag's target only when a widget of this program took the drop.
    if (drag->target())
        if (const std::shared_ptr<DropFinishReports> reports = platform().dropFinishReports)
            reports->droppedInside();
    // After a drop on another program the drag returns before that program has fetched the data, which the window
    // system layer serves from this drag: a dropped drag stays a while (the layer may delete it sooner, once the
    // target reports it is done). Deleting it at once would hand the target an empty drop.
    if (result == Qt::IgnoreAction)
        drag->deleteLater();
    else
        QTimer::singleShot(dropDataLifetimeMs, drag, &QObject::deleteLater);
    if (finished)
        finished(result);
}
