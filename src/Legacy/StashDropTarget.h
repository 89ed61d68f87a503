#pragma once

#include "Core/Interaction/FileDropDecisions.h"
#include "Views/Shared/FileDropView.h"

#include <QObject>
#include <QPointer>
#include <QString>

class AppState;

// The earlier shelf's drop target: files dropped on it are added to the shelf whose record id is `stashTileId`
// through the data model on screen; it reports its hover state and that a drop brought files the shelf already held
// through its own two flags, and takes no drop at all while `acceptsDrag` is off.
class DroppableViewCoordinator : public QObject, public FileDropDecisions {
    Q_OBJECT
public:
    DroppableViewCoordinator(AppState* appState, QString stashTileId, bool acceptsDrag, QObject* parent = nullptr);

    // A drag came over the target: offered copy.
    DragOperation dragEntered(bool moveAllowed) override;
    DragOperation dragUpdated(bool) override { return DragOperation::copy; }
    void dragExited() override;
    // Answers whether the drop was taken; a drop without local files, or while drops are off, is refused.
    bool dropped(const DragOffer& drag) override;

    bool hovered() const { return m_hovered; }
    bool urlsAddedTwice() const { return m_urlsAddedTwice; }
    bool acceptsDrag() const { return m_acceptsDrag; }

Q_SIGNALS:
    void hoveredChanged(bool hovered);
    void urlsAddedTwiceChanged(bool twice);

private:
    void setHovered(bool on);

    QPointer<AppState> m_appState;
    QString m_stashTileId;
    bool m_acceptsDrag;
    bool m_hovered = false;
    bool m_urlsAddedTwice = false;
};

// The widget that receives the drag and hands every step to its coordinator.
class DoppableView final : public FileDropView {
    Q_OBJECT
public:
    explicit DoppableView(DroppableViewCoordinator* coordinator, QWidget* parent = nullptr);
};
