#pragma once

#include "Core/Interaction/DragLauncher.h"
#include "Core/Interaction/TimeSource.h"

#include <QList>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// Time that stands still until the test moves it. `now` (seconds) may be set directly, which fires nothing;
// advance() moves it on and fires every timer that falls due on the way, in order.
class FakeClock final : public TimeSource {
    struct Timeline;

public:
    class FakeTimer final : public Timer {
    public:
        explicit FakeTimer(std::shared_ptr<Timeline> timeline) : m_timeline(std::move(timeline))
        {
            m_timeline->timers.push_back(this);
        }
        ~FakeTimer() override
        {
            auto& timers = m_timeline->timers;
            timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
        }
        void start(int milliseconds, bool repeating, std::function<void()> fire) override
        {
            m_interval = milliseconds;
            m_repeating = repeating;
            m_fire = std::move(fire);
            m_due = m_timeline->ms + milliseconds;
            m_active = true;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }

    private:
        friend class FakeClock;
        std::shared_ptr<Timeline> m_timeline; // a timer may outlive the clock
        int m_interval = 0;
        bool m_repeating = false;
        bool m_active = false;
        qint64 m_due = 0;
        std::function<void()> m_fire;
    };

    double seconds() const override { return now; }
    std::unique_ptr<Timer> makeTimer() override { return std::make_unique<FakeTimer>(m_timeline); }

    // Moves time on by `ms`, firing every timer that falls due on the way, in order.
    void advance(qint64 ms)
    {
        Timeline& line = *m_timeline;
        const qint64 end = line.ms + ms;
        const double base = now - static_cast<double>(line.ms) / 1000.0; // added to, not summed, to stay exact
        for (;;) {
            FakeTimer* next = nullptr;
            for (FakeTimer* t : line.timers)
                if (t->m_active && t->m_due <= end && (!next || t->m_due < next->m_due))
                    next = t;
            if (!next)
                break;
            line.ms = next->m_due;
            now = base + static_cast<double>(line.ms) / 1000.0;
            if (next->m_repeating)
                next->m_due += std::max(1, next->m_interval);
            else
                next->m_active = false;
            auto fire = next->m_fire;
            fire();
        }
        line.ms = end;
        now = base + static_cast<double>(line.ms) / 1000.0;
    }

    double now = 0.0;

private:
    struct Timeline {
        qint64 ms = 0; // the timers' own count of milliseconds, which setting `now` does not move
        std::vector<FakeTimer*> timers;
    };
    std::shared_ptr<Timeline> m_timeline = std::make_shared<Timeline>();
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
