#pragma once

#include "Features/DirectoryPanel/DirectoryMenuEnvironment.h"

#include <QFuture>
#include <QPromise>
#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

// A clock for the subfolder menu's timers: time stands still until advance() moves it and fires what fell due.
class FakeMenuClock {
public:
    class Timer final : public MenuTimer {
    public:
        explicit Timer(FakeMenuClock& clock) : m_clock(clock) {}
        ~Timer() override { m_clock.forget(this); }
        void start(int milliseconds, bool repeating, std::function<void()> fire) override
        {
            m_interval = milliseconds;
            m_repeating = repeating;
            m_fire = std::move(fire);
            m_due = m_clock.m_now + milliseconds;
            m_active = true;
            ++starts;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }
        int starts = 0;

    private:
        friend class FakeMenuClock;
        FakeMenuClock& m_clock;
        int m_interval = 0;
        bool m_repeating = false;
        bool m_active = false;
        qint64 m_due = 0;
        std::function<void()> m_fire;
    };

    std::unique_ptr<MenuTimer> makeTimer()
    {
        auto timer = std::make_unique<Timer>(*this);
        m_timers.push_back(timer.get());
        return timer;
    }

    // Moves time on by `ms`, firing every timer that falls due on the way, in order.
    void advance(qint64 ms)
    {
        const qint64 end = m_now + ms;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* t : m_timers)
                if (t->m_active && t->m_due <= end && (!next || t->m_due < next->m_due))
                    next = t;
            if (!next)
                break;
            m_now = next->m_due;
            if (next->m_repeating)
                next->m_due += std::max(1, next->m_interval);
            else
                next->m_active = false;
            auto fire = next->m_fire;
            fire();
        }
        m_now = end;
    }

    void forget(Timer* timer) { m_timers.erase(std::remove(m_timers.begin(), m_timers.end(), timer), m_timers.end()); }

private:
    qint64 m_now = 0;
    std::vector<Timer*> m_timers;
};

// Rows the test hands out by hand: every fetch waits until the test answers it.
class FakeDirectoryProvider final : public DirectoryProviding {
public:
    struct Request {
        QUrl folder;
        std::shared_ptr<QPromise<DirectoryFetchResult>> promise;
    };
    explicit FakeDirectoryProvider(std::vector<Request>& requests) : m_requests(requests) {}

    QFuture<DirectoryFetchResult> fetch(const QUrl& folder) override
    {
        auto promise = std::make_shared<QPromise<DirectoryFetchResult>>();
        promise->start();
        m_requests.push_back({folder, promise});
        return promise->future();
    }

private:
    std::vector<Request>& m_requests;
};

// The environment of menus under test: the fake clock, a pointer the test moves, fake rows, a fixed operation.
class FakeMenuWorld {
public:
    FakeMenuWorld()
    {
        env.makeTimer = [this] { return clock.makeTimer(); };
        env.pointerPosition = [this] { return pointer; };
        env.makeProvider = [this] { return std::make_shared<FakeDirectoryProvider>(requests); };
        env.modifiers = [this] { return altHeld ? Qt::KeyboardModifiers(Qt::AltModifier) : Qt::KeyboardModifiers(); };
    }

    static DirectoryItem item(const QString& name, bool hasChildren)
    {
        return {name, QUrl::fromLocalFile(QStringLiteral("/fav/") + name + QLatin1Char('/')), hasChildren};
    }
    static DirectoryFetchResult listed(const QList<DirectoryItem>& items)
    {
        return {DirectoryFetchResult::Status::listed, items, {}};
    }

    // Answers the request number `index` (in the order the fetches were made).
    void answer(size_t index, const DirectoryFetchResult& result)
    {
        auto& promise = requests.at(index).promise;
        promise->addResult(result);
        promise->finish();
    }

    FakeMenuClock clock;
    QPoint pointer{-1000, -1000};
    bool altHeld = false;
    std::vector<FakeDirectoryProvider::Request> requests;
    DirectoryMenuEnvironment env;
};
