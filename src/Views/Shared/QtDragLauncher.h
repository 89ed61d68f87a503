#pragma once

#include "Core/Interaction/DragLauncher.h"

// Runs drags through QDrag. start() returns only when the drag is over (QDrag::exec spins its own event loop).
class QtDragLauncher : public DragLauncher {
public:
    void start(DragRequest request, std::function<void(Qt::DropAction)> finished) override;
    bool isDragging() const override { return m_running != nullptr; }
    const QMimeData* runningDragData() const override { return m_running; }

private:
    const QMimeData* m_running = nullptr;
};
