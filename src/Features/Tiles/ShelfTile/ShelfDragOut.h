#pragma once

#include "Model/SettingEnums.h"
#include "Model/ShelfTile.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>

class AppState;
class DataModel;
class DragLauncher;

// How a drag-out ended, by the action the destination answered: the log line, and whether the files were delivered
// (copy or move: the shelf then empties) or stay parked (link, cancelled, anything else).
struct ShelfDragOutResult {
    QString logText;
    bool delivered = false;
};
ShelfDragOutResult shelfDragOutResult(Qt::DropAction action);

// The actions a drag-out offers: copy, and move too when "defaultAction" is move.
Qt::DropActions shelfDragOutActions(SettingDefaultAction defaultAction);

// Empties the shelf whose record id is `shelfId` in `model` but for the files in `keep`, always announcing the
// change; a shelf that is not in the model (or no model) is left alone. Nothing is saved: a shelf's files are never
// stored. The one way a shelf is emptied: after a drag-out and by the menu's "Clear shelf".
void clearShelf(DataModel* model, const QUuid& shelfId, const QList<QUrl>& keep = {});

// Drags the files parked on a shelf out to another place (another application, the desktop): the files travel as
// "text/uri-list", newest first. A parked file that is gone when the drag starts leaves the shelf (one log line) and
// the drag; one that is there but can no longer be read (its permissions changed) stays out of the drag and on the
// shelf, so the destination is never handed a file it cannot copy. The shelf lets go of the dragged files when the
// destination took them by copy or move, unless the window system reports that the destination then failed the
// drop; a cancelled or linked drag keeps them. Every drag ends by posting "internal.drag.ended". The drag-out never
// touches a file on disk.
class ShelfDragOut : public QObject {
    Q_OBJECT
public:
    ShelfDragOut(ShelfTilePtr shelfTile, AppState* appState, DragLauncher* launcher, QObject* parent = nullptr);

    // Starts the drag from `source` with `image` under the pointer at `hotSpot`. An empty shelf, one whose files can
    // none of them be read (or no launcher) starts nothing and answers false.
    bool start(QObject* source, const QPixmap& image, const QPoint& hotSpot, SettingDefaultAction defaultAction);

    // True from the start of a drag until it ends.
    bool dragging() const { return m_dragging; }

    // Where the pointer is, for the log lines (the real cursor unless a test replaces it).
    std::function<QPoint()> pointerPosition;

Q_SIGNALS:
    void draggingChanged(bool dragging);

private:
    void setDragging(bool on);

    ShelfTilePtr m_shelfTile;
    QPointer<AppState> m_appState;
    DragLauncher* m_launcher;
    bool m_dragging = false;
};
