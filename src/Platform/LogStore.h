#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>

#include <deque>
#include <vector>

// The process's own log store: every log line of the program lands here with its time, so that the logs can be
// exported later. Bounded: the oldest lines go first. The process's shared store also hands each line to the console
// mirror (ConsoleLog), which decides what reaches stderr.
class LogStore {
public:
    struct Entry {
        QDateTime time;   // UTC
        QString category; // the area that wrote the line ("Log", "Logger", "Qt", "Defaults", ...)
        QString level;    // "Debug", "Info", "Warning", ... (empty when the writer gives none)
        QString message;
    };

    // Sees every line appended, after it is kept (outside the store's lock).
    using Mirror = void (*)(const Entry&);

    static LogStore& shared();

    explicit LogStore(std::size_t capacity = 20000, Mirror mirror = nullptr);
    void append(const QString& category, const QString& message, const QString& level = QString());
    void append(Entry entry);
    // Entries whose time is at or after `since`, oldest first.
    std::vector<Entry> entriesSince(const QDateTime& since) const;
    std::vector<Entry> entries() const;
    void clear();

    // Sends Qt's own warnings and messages here (and so, through the mirror, its warnings to stderr).
    static void installQtMessageHandler();

private:
    // An entry as kept: the message in UTF-8 with its runs of spaces folded, about a third of the size of its text (a
    // job's report adds one long line per file, over a third of it the padding of its columns).
    struct Stored {
        QDateTime time;
        QString category;
        QString level;
        QByteArray message;
        Entry entry() const;
    };

    const std::size_t m_capacity;
    const Mirror m_mirror;
    mutable QMutex m_mutex;
    std::deque<Stored> m_entries;
};
