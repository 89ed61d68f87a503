#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>

#include <deque>
#include <vector>

// The process's own log store: every log line of the program lands here with its time, so that the logs can be
// exported later. Nothing from here reaches the console. Bounded: the oldest lines go first.
class LogStore {
public:
    struct Entry {
        QDateTime time;   // UTC
        QString category; // the area that wrote the line ("Log", "Logger", "Qt", "Defaults", ...)
        QString level;    // "Debug", "Info", "Warning", ... (empty when the writer gives none)
        QString message;
    };

    static LogStore& shared();

    explicit LogStore(std::size_t capacity = 20000);
    void append(const QString& category, const QString& message, const QString& level = QString());
    void append(Entry entry);
    // Entries whose time is at or after `since`, oldest first.
    std::vector<Entry> entriesSince(const QDateTime& since) const;
    std::vector<Entry> entries() const;
    void clear();

    // Sends Qt's own warnings and messages here instead of the console.
    static void installQtMessageHandler();

private:
    // An entry as kept: the message in UTF-8, about half the size of its text (a job's report adds one long line
    // per file).
    struct Stored {
        QDateTime time;
        QString category;
        QString level;
        QByteArray message;
        Entry entry() const;
    };

    const std::size_t m_capacity;
    mutable QMutex m_mutex;
    std::deque<Stored> m_entries;
};
