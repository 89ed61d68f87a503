#include "Platform/LogStore.h"

#include "Platform/ConsoleLog.h"

#include <QMutexLocker>
#include <QStringEncoder>

#include <algorithm>
#include <cstdint>
#include <cstring>

LogStore& LogStore::shared()
{
    static LogStore* store = new LogStore(20000, &ConsoleLog::write, &ConsoleLog::shows);
    return *store;
}

LogStore::LogStore(std::size_t capacity, Mirror mirror, MirrorShows mirrorShows)
    : m_capacity(capacity), m_mirror(mirror), m_mirrorShows(mirrorShows)
{
}

void LogStore::append(const QString& category, const QString& message, const QString& level)
{
    append(Entry{QDateTime::currentDateTimeUtc(), category, level, message});
}

namespace {

// A kept message is its UTF-8 with every run of three spaces or more folded into two bytes: kRun (a byte UTF-8 never
// holds) and the run's length. A job's report adds a line per file, and over a third of such a line is the padding of
// its columns.
constexpr char kRun = '\xFF';
constexpr qsizetype kFoldedRun = 3;
constexpr qsizetype kLongestRun = 255;
constexpr std::uint64_t kEightSpaces = 0x2020202020202020;

// Writes a run of `run` spaces (at most kLongestRun) as kept at `to`; the bytes written (at most two).
qsizetype writeRun(char* to, qsizetype run)
{
    if (run < kFoldedRun) {
        std::memset(to, ' ', static_cast<std::size_t>(run));
        return run;
    }
    to[0] = kRun;
    to[1] = static_cast<char>(static_cast<unsigned char>(run));
    return 2;
}

// Folds the `size` bytes of UTF-8 at `text` where they stand (a folded text is never longer); the folded size. The
// text between runs is found with memchr() and moved as a block: a report line is mostly such text and padding.
qsizetype foldInPlace(char* text, qsizetype size)
{
    qsizetype to = 0;
    qsizetype at = 0;
    while (at < size) {
        const auto* space = static_cast<const char*>(std::memchr(text + at, ' ', static_cast<std::size_t>(size - at)));
        const qsizetype next = space ? space - text : size;
        if (to != at)
            std::memmove(text + to, text + at, static_cast<std::size_t>(next - at));
        to += next - at;
        at = next;
        const qsizetype limit = std::min(size - at, kLongestRun);
        qsizetype run = 0;
        for (std::uint64_t eight = 0; run + 8 <= limit; run += 8) { // padding runs long: eight spaces at a time
            std::memcpy(&eight, text + at + run, 8);
            if (eight != kEightSpaces)
                break;
        }
        while (run < limit && text[at + run] == ' ')
            ++run;
        to += writeRun(text + to, run);
        at += run;
    }
    return to;
}

QByteArray unfolded(const QByteArray& kept)
{
    if (!kept.contains(kRun))
        return kept;
    QByteArray text;
    for (qsizetype at = 0; at < kept.size(); ++at) {
        if (kept[at] == kRun && at + 1 < kept.size())
            text.append(static_cast<unsigned char>(kept[++at]), ' ');
        else
            text.append(kept[at]);
    }
    return text;
}

// `text` as kept: encoded into a buffer the thread keeps and folded there, then copied once into room of its own size
// (converting each line straight into its own room would reserve three times its size).
QByteArray kept(const QString& text)
{
    constexpr qsizetype kKeptRoom = 64 * 1024; // a longer text is rare: it is converted on its own
    thread_local QByteArray buffer;
    QStringEncoder encoder(QStringConverter::Utf8);
    if (encoder.requiredSpace(text.size()) > kKeptRoom) {
        QByteArray own = text.toUtf8();
        own.truncate(foldInPlace(own.data(), own.size()));
        own.squeeze();
        return own;
    }
    if (buffer.isEmpty())
        buffer.resize(kKeptRoom);
    const char* end = encoder.appendToBuffer(buffer.data(), text);
    return QByteArray(buffer.constData(), foldInPlace(buffer.data(), end - buffer.constData()));
}

QStringEncoder utf8Encoder()
{
    return QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
}

} // namespace

char* LogStore::Lines::room(qsizetype count)
{
    if (m_size + count > m_bytes.size())
        m_bytes.resize(std::max(m_size + count, 2 * m_bytes.size()));
    return m_bytes.data() + m_size;
}

qsizetype LogStore::Lines::spacesRoom(qsizetype more) const
{
    return 2 * ((m_spaces + more) / kLongestRun + 1);
}

char* LogStore::Lines::writeSpaces(char* to)
{
    for (; m_spaces > 0; m_spaces -= std::min(m_spaces, kLongestRun))
        to += writeRun(to, std::min(m_spaces, kLongestRun));
    return to;
}

void LogStore::Lines::writeSpaces()
{
    if (m_spaces == 0)
        return;
    char* const start = room(spacesRoom(0));
    m_size += writeSpaces(start) - start;
}

void LogStore::Lines::append(QByteArrayView utf8)
{
    const char* at = utf8.data();
    const char* const end = at + utf8.size();
    while (at < end) {
        if (*at == ' ') {
            ++m_spaces;
            ++at;
            continue;
        }
        const auto* space = static_cast<const char*>(std::memchr(at, ' ', static_cast<std::size_t>(end - at)));
        const char* next = space ? space : end;
        writeSpaces();
        std::memcpy(room(next - at), at, static_cast<std::size_t>(next - at));
        m_size += next - at;
        at = next;
    }
}

void LogStore::Lines::append(QStringView text)
{
    // Most text is ASCII, which is its own UTF-8: written unit by unit, its spaces counted as they come.
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    const char16_t* ascii = at;
    while (ascii < end && *ascii < 0x80)
        ++ascii;
    char* const start = room((ascii - at) + spacesRoom(ascii - at));
    char* to = start;
    for (; at < ascii; ++at) {
        if (*at == u' ') {
            ++m_spaces;
        } else {
            to = writeSpaces(to);
            *to++ = static_cast<char>(*at);
        }
    }
    m_size += to - start;
    if (at == end)
        return;
    thread_local QByteArray buffer;
    QStringEncoder encoder = utf8Encoder();
    const QStringView rest(at, end);
    const qsizetype need = encoder.requiredSpace(rest.size());
    if (buffer.size() < need)
        buffer.resize(need);
    append(QByteArrayView(buffer.constData(), encoder.appendToBuffer(buffer.data(), rest) - buffer.constData()));
}

void LogStore::Lines::endLine()
{
    writeSpaces();
    m_ends.append(m_size);
}

QByteArrayView LogStore::Lines::kept(qsizetype i) const
{
    const qsizetype start = i == 0 ? 0 : m_ends[i - 1];
    return QByteArrayView(m_bytes.constData() + start, m_ends[i] - start);
}

QString LogStore::Lines::text(qsizetype i) const
{
    return QString::fromUtf8(unfolded(kept(i).toByteArray()));
}

LogStore::Entry LogStore::Stored::entry() const
{
    return Entry{time, category, level, QString::fromUtf8(unfolded(message))};
}

void LogStore::append(const QString& category, const Lines& lines, const QString& level)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<Stored> stored;
    stored.reserve(static_cast<std::size_t>(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        stored.push_back(Stored{now, category, level, lines.kept(i).toByteArray()});
    {
        QMutexLocker lock(&m_mutex);
        for (Stored& s : stored) {
            if (m_entries.size() >= m_capacity)
                m_entries.pop_front();
            m_entries.push_back(std::move(s));
        }
    }
    if (m_mirror && (!m_mirrorShows || m_mirrorShows(level))) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            m_mirror(Entry{now, category, level, lines.text(i)});
    }
}

void LogStore::append(Entry entry)
{
    Stored stored{entry.time, entry.category, entry.level, kept(entry.message)};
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
