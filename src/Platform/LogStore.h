#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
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
    // Whether the mirror does anything with a line of `level`: a batch of lines is turned into entries for it only
    // then.
    using MirrorShows = bool (*)(const QString& level);

    // Lines written in the form the store keeps them (UTF-8, every run of spaces folded as it is written), to be
    // appended as one batch: a job's report writes a line per file, most of it the padding of its columns.
    class Lines {
    public:
        void reserve(qsizetype bytes) { room(bytes); }
        // Adds UTF-8 text to the line being written.
        void append(QByteArrayView utf8);
        // Adds text of ASCII characters (its own UTF-8).
        void append(QLatin1StringView ascii) { append(QByteArrayView(ascii.data(), ascii.size())); }
        void append(QStringView text);
        void appendSpaces(qsizetype count) { m_spaces += count; }
        // Ends the line being written.
        void endLine();

        qsizetype size() const { return m_ends.size(); }
        // Line `i` as the store's readers give it.
        QString text(qsizetype i) const;

    private:
        friend class LogStore;
        // Room for `count` more bytes at `m_bytes.data() + m_size`.
        char* room(qsizetype count);
        // The room the spaces not yet kept may take, with `more` spaces after them: at most two bytes a run.
        qsizetype spacesRoom(qsizetype more) const;
        // Keeps the spaces not yet kept, at `to`; the end of what it wrote.
        char* writeSpaces(char* to);
        void writeSpaces();
        QByteArrayView kept(qsizetype i) const;

        QByteArray m_bytes; // the lines' bytes, one after another, in its first `m_size`
        qsizetype m_size = 0;
        QList<qsizetype> m_ends; // where each line ends in `m_bytes`
        qsizetype m_spaces = 0;  // spaces written but not yet kept: a run may go on
    };

    static LogStore& shared();

    explicit LogStore(std::size_t capacity = 20000, Mirror mirror = nullptr, MirrorShows mirrorShows = nullptr);
    void append(const QString& category, const QString& message, const QString& level = QString());
    void append(Entry entry);
    // Every line of `lines` as an entry of its own, all of one time.
    void append(const QString& category, const Lines& lines, const QString& level = QString());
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
    const MirrorShows m_mirrorShows;
    mutable QMutex m_mutex;
    std::deque<Stored> m_entries;
};
