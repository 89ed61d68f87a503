/*
 * Runs a drag of parked files out of a shelf, from picking the files to emptying the shelf.
 * start() sorts them into readable, unreadable and gone, takes the gone ones off the record and
 * gives the launcher the rest that can be read, with a callback for the end. That callback turns
 * the drop action into delivered or not; a delivered drag clears the shelf at once or, where drop
 * reports exist, once the outcome is known. The unreadable files found at the start are what the
 * clearing keeps.
 */
#include "Features/Tiles/ShelfTile/ShelfDragOut.h"

#include "Core/Interaction/DragLauncher.h"
#include "Model/Uuid.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths/LocalPath.h"
#include "Platform/Paths/UrlText.h"
#include "Platform/PlatformServices.h"
#include "Root/AppState.h"
#include "Services/Log.h"

#include <QCursor>
#include <QMimeData>

#include <sys/stat.h>
#include <unistd.h>

namespace {
QString pointText(const QPoint& p)
{
    // Whole coordinates are printed with one decimal: the point 3, 4 becomes "(3.0, 4.0)".
    return QStringLiteral("(%1, %2)").arg(QString::number(p.x(), 'f', 1), QString::number(p.y(), 'f', 1));
}

enum class ParkedState { readable, unreadable, gone };

// A parked file as the drag finds it, looked up by the bytes of its name (a link counts as there even when what it
// leads to is gone).
ParkedState parkedState(const QUrl& url)
{
    const QByteArray path = pathBytes(localPath(url));
    struct stat own {};
    // lstat() looks at a link itself while access() below follows it, so a link whose target is
    // gone counts as unreadable and stays on the shelf.
    if (path.isEmpty() || ::lstat(path.constData(), &own) != 0)
        return ParkedState::gone;
    return ::access(path.constData(), R_OK) == 0 ? ParkedState::readable : ParkedState::unreadable;
}
} // namespace

ShelfDragOutResult shelfDragOutResult(Qt::DropAction action)
{
    switch (action) {
    case Qt::IgnoreAction:
        return {QStringLiteral("operation cancelled by user"), false};
    // These three share one log text, so the log does not tell a copy from a move.
    case Qt::CopyAction:
    case Qt::MoveAction:
    case Qt::TargetMoveAction:
        return {QStringLiteral("copy || move || generic"), true};
    case Qt::LinkAction:
        return {QStringLiteral("linked"), false};
    default:
        return {QStringLiteral("default"), false};
    }
}

Qt::DropActions shelfDragOutActions(SettingDefaultAction defaultAction)
{
    return defaultAction == SettingDefaultAction::move ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction;
}

void clearShelf(DataModel* model, const QUuid& shelfId, const QList<QUrl>& keep)
{
    if (!model)
        return;
    const ShelfTilePtr record = model->shelf(uuidText(shelfId));
    if (!record)
        return;
    // Built before the clearing below, which empties the list it is read from. Only files still on
    // the shelf are kept, in shelf order: a shelf of a, b, c with c and x to keep ends up as c
    // alone.
    QList<QUrl> kept;
    for (const QUrl& url : record->stashedFiles())
        if (keep.contains(url))
            kept.append(url);
    record->clearStashedFiles();
    if (!kept.isEmpty())
        record->setStashedFiles(kept);
}

// The launcher is held by a plain pointer and not deleted here, so it has to outlive this object.
ShelfDragOut::ShelfDragOut(ShelfTilePtr shelfTile, AppState* appState, DragLauncher* launcher, QObject* parent)
    : QObject(parent), pointerPosition([] { return QCursor::pos(); }), m_shelfTile(std::move(shelfTile)),
      m_appState(appState), m_launcher(launcher)
{
}

bool ShelfDragOut::start(QObject* source, const QPixmap& image, const QPoint& hotSpot,
                         SettingDefaultAction defaultAction)
{
    if (!m_launcher || !m_shelfTile || m_shelfTile->stashedFiles().isEmpty() || m_launcher->isDragging())
        return false;
    QList<QUrl> newestFirst;
    QList<QUrl> unreadable;
    QList<QUrl> gone;
    // Walks from the back, where the newest file is: a shelf of a, b, c is offered as c, b, a.
    for (auto it = m_shelfTile->stashedFiles().crbegin(); it != m_shelfTile->stashedFiles().crend(); ++it) {
        const ParkedState state = parkedState(*it);
        (state == ParkedState::gone ? gone : state == ParkedState::readable ? newestFirst : unreadable).append(*it);
    }
    auto pathList = [](const QList<QUrl>& urls) {
        QStringList paths;
        for (const QUrl& url : urls)
            paths.append(localPath(url));
        return paths.join(QStringLiteral(", "));
    };
    // A file that is gone has nothing left to deliver: it leaves the shelf.
    if (!gone.isEmpty()) {
        QList<QUrl> kept = m_shelfTile->stashedFiles();
        kept.removeIf([&gone](const QUrl& url) { return gone.contains(url); });
        // Done before the check for an empty drag, so gone files leave the shelf even when no drag
        // starts.
        m_shelfTile->setStashedFiles(kept);
        QLOG_AT(GlintrowLogLevel::Warning, QString(), QStringLiteral("start"),
                QStringLiteral("Off the shelf, no longer there: ") + pathList(gone));
    }
    if (!unreadable.isEmpty())
        QLOG_AT(GlintrowLogLevel::Warning, QString(), QStringLiteral("start"),
                QStringLiteral("Kept on the shelf, not readable: ") + pathList(unreadable));
    if (newestFirst.isEmpty())
        return false;

    DragRequest request;
    request.source = source;
    request.mime = std::make_unique<QMimeData>();
    request.mime->setUrls(newestFirst);
    request.pixmap = image;
    request.hotSpot = hotSpot;
    request.supportedActions = shelfDragOutActions(defaultAction);
    // Copy stays the proposed action even when move is offered as well.
    request.defaultAction = Qt::CopyAction;

    // The flag, the reports and the app state are all set before the launcher is called, because
    // that call may return only after the drag has ended.
    setDragging(true);
    if (const std::shared_ptr<DropFinishReports> reports = platform().dropFinishReports)
        reports->dragStarting();
    QLOG(QStringLiteral("draggingSession willBeginAt ") + pointText(pointerPosition()));
    if (m_appState)
        m_appState->setDragging(true);
    // The real launcher returns only when the drag is over, and this object may be gone by then (its tile rebuilt):
    // the end is handled from what the drag started with.
    QPointer<ShelfDragOut> self(this);
    // The callback holds its own copies of the record, the pointer function and the unreadable
    // list, so it needs this object only for the guarded setDragging() call.
    m_launcher->start(std::move(request), [self, shelf = m_shelfTile, state = m_appState, pointer = pointerPosition,
                                           unreadable](Qt::DropAction action) {
        const ShelfDragOutResult result = shelfDragOutResult(action);
        QLOG_AT(GlintrowLogLevel::Debug, QString(), QStringLiteral("dragEnded"),
                QStringLiteral("draggingSession endedAt ") + pointText(pointer()) + QStringLiteral(", operation:"));
        QLOG_AT(GlintrowLogLevel::Debug, QString(), QStringLiteral("dragEnded"), result.logText);
        if (self)
            self->setDragging(false);
        if (result.delivered && shelf) {
            // Takes the record's id, not the record: the report can come later, and clearShelf()
            // then looks the shelf up again and does nothing if it or the app state has gone.
            auto clear = [state, id = shelf->id(), unreadable] {
                clearShelf(state ? state->dataModel() : nullptr, id, unreadable);
            };
            // The target accepted the drop; on X11 it says only afterwards whether it managed to take the files.
            if (const std::shared_ptr<DropFinishReports> reports = platform().dropFinishReports)
                reports->awaitLastDrop(state, [clear](bool failed) {
                    if (failed)
                        QLOG_AT(GlintrowLogLevel::Warning, QString(), QStringLiteral("dragEnded"),
                                QStringLiteral("Kept on the shelf: the destination reports that the drop failed"));
                    else
                        clear();
                });
            else
                clear();
        }
        // Posted whatever the result and without waiting for a drop report, so the shelf may still
        // hold the dragged files at this moment.
        NotificationCenter::shared().post(Notifications::internalDragEnded);
    });
    // True says that a drag was started, not that its files were delivered.
    return true;
}

void ShelfDragOut::setDragging(bool on)
{
    if (m_dragging == on)
        return;
    // Stored before the signal, so a listener that asks dragging() gets the new value.
    m_dragging = on;
    Q_EMIT draggingChanged(on);
}
