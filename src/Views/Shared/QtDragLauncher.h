#pragma once

#include "Core/Interaction/DragLauncher.h"

#include <QPointer>

#include <memory>

class DragRequestGuard;

// Runs drags through QDrag. start() returns only when the drag is over (QDrag::exec spins its own event loop).
class QtDragLauncher : public DragLauncher {
public:
    QtDragLauncher();
    ~QtDragLauncher() override;

    void start(DragRequest request, std::function<void(Qt::DropAction)> finished) override;
    bool isDragging() const override { return m_running != nullptr; }
    const QMimeData* runningDragData() const override { return m_running; }

private:
    const QMimeData* m_running = nullptr;
    // The data of the newest drag while it lives (running, or dropped and kept for the target to read).
    QPointer<QMimeData> m_newest;
    // Keeps the window system answering the target's requests for that data (from the platform's guards).
    std::unique_ptr<DragRequestGuard> m_requestGuard;
};
