#include "Platform/LogStore.h"

#include "Platform/ConsoleLog.h"

#include <QMutexLocker>
#include <QStringEncoder>

LogStore& LogStore::shared()
{
    static LogStore* store = new LogStore(20000, &ConsoleLog::write);
    return *store;
}

LogStore::LogStore(std::size_t capacity, Mirror mirror) : m_capacity(capacity), m_mirror(mirror)
{
}

void LogStore::append(const QString& category, const QString& message, const QString& level)
{
    append(Entry{QDateTime::currentDateTimeUtc(), category, level, message});
}

LogStore::Entry LogStore::Stored::entry() const
{
    return Entry{time, category, level, QString::fromUtf8(message)};
}

namespace {
// `text` in UTF-8 in a byte array of its own size: encoded into a buffer the thread keeps, then copied once (a job's
// report adds a line per file, and converting each straight into its own room would reserve three times its size).
QByteArray utf8(const QString& text)
{
    constexpr qsizetype kKeptRoom = 64 * 1024; // a longer text is rare: it is converted on its own
    thread_local QByteArray buffer;
    QStringEncoder encoder(QStringConverter::Utf8);
    const qsizetype room = encoder.requiredSpace(text.size());
    if (room > kKeptRoom) {
        QByteArray own = text.toUtf8();
        own.squeeze();
        return own;
    }
    if (buffer.size() < room)
        buffer.resize(kKeptRoom);
    const char* end = encoder.appendToBuffer(buffer.data(), text);
    return QByteArray(buffer.constData(), end - buffer.constData());
}
} // namespace

void LogStore::append(Entry entry)
{
    Stored stored{entry.time, entry.category, entry.level, utf8(entry.message)};
    {
        QMutexLocker lock(&m_mutex);
        if (m_entries.size() >= m_capacity)
            m_entries.pop_front();
        m_entries.push_back(std::move(stored));
    }
    if (m_mirror)
        m_mirror(entry);
}

std::vector<LogStore::Entry> LogStore::entriesSince(const QDateTime& since) const
{
    QMutexLocker lock(&m_mutex);
    std::vector<Entry> out;
    for (const Stored& e : m_entries) {
        if (e.time >= since)
            out.push_back(e.entry());
    }
    return out;
}

std::vector<LogStore::Entry> LogStore::entries() const
{
    QMutexLocker lock(&m_mutex);
    std::vector<Entry> out;
    out.reserve(m_entries.size());
    for (const Stored& e : m_entries)
        out.push_back(e.entry());
    return out;
}

void LogStore::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
}

namespace {
void qtMessageToStore(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    static const char* const names[] = {"Debug", "Warning", "Critical", "Fatal", "Info"};
    const int index = static_cast<int>(type);
    LogStore::shared().append(QStringLiteral("Qt"), message,
                              QString::fromLatin1(index >= 0 && index < 5 ? names[index] : "Debug"));
    if (type == QtFatalMsg)
        abort();
}
} // namespace

void LogStore::installQtMessageHandler()
{
    qInstallMessageHandler(qtMessageToStore);
}
