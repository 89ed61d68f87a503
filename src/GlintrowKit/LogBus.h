#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <cstddef>
#include <deque>
#include <vector>

// A bounded in-process stream: putting an element on a full bus drops the oldest unread one.
template <typename T>
class LogBus {
public:
    explicit LogBus(std::size_t capacity) : m_capacity(capacity) {}
    LogBus(const LogBus&) = delete;
    LogBus& operator=(const LogBus&) = delete;

    std::size_t capacity() const { return m_capacity; }

    void yield(T element)
    {
        QMutexLocker lock(&m_mutex);
        if (m_capacity == 0)
            return;
        if (m_buffer.size() >= m_capacity)
            m_buffer.pop_front();
        m_buffer.push_back(std::move(element));
    }

    std::size_t size() const
    {
        QMutexLocker lock(&m_mutex);
        return m_buffer.size();
    }

    // A copy of the unread elements, oldest first.
    std::vector<T> snapshot() const
    {
        QMutexLocker lock(&m_mutex);
        return std::vector<T>(m_buffer.begin(), m_buffer.end());
    }

    // Takes every unread element out, oldest first (the reading end).
    std::vector<T> drain()
    {
        QMutexLocker lock(&m_mutex);
        std::vector<T> out(std::make_move_iterator(m_buffer.begin()), std::make_move_iterator(m_buffer.end()));
        m_buffer.clear();
        return out;
    }

private:
    const std::size_t m_capacity;
    mutable QMutex m_mutex;
    std::deque<T> m_buffer;
};
