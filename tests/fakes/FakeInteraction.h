#pragma once

#include "Core/Interaction/DragLauncher.h"
#include "Core/Interaction/HoverClock.h"

#include <QList>

#include <memory>

// A clock the test moves by hand.
class FakeClock {
public:
    double now = 0.0;
    MonotonicClock function()
    {
        return [this] { return now; };
    }
};

// Records drags instead of running them; the test ends each one with finish().
class FakeDragLauncher : public DragLauncher {
public:
    void start(DragRequest request, std::function<void(Qt::DropAction)> finished) override
    {
        m_current = std::move(request);
        m_finished = std::move(finished);
        ++started;
    }
    bool isDragging() const override { return static_cast<bool>(m_finished); }
    const QMimeData* runningDragData() const override { return m_finished ? m_current.mime.get() : nullptr; }

    // The request of the drag in flight (or of the last one).
    DragRequest& current() { return m_current; }
    // Ends the drag in flight with the action the target answered.
    void finish(Qt::DropAction action)
    {
        auto done = std::move(m_finished);
        m_finished = nullptr;
        if (done)
            done(action);
    }

    int started = 0;

private:
    DragRequest m_current;
    std::function<void(Qt::DropAction)> m_finished;
};
