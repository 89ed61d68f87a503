/*
 * Turns a folder into a small JSON record and back, comparing device and inode to notice that
 * something else has taken its path. create() writes the record and Record::read() parses it;
 * resolve() and resolveAndStartAccess() get it through record(), which caches parsed results under
 * m_lock. The cache holds what the data says, not the state of the disk, so the file system is
 * asked again on each resolve. Paths go to system calls as bytes, because a file name need not be
 * valid text.
 */
#include "Platform/Linux/LinuxBookmarks.h"

#include "Platform/Paths/Identity.h"
#include "Platform/Paths/UrlText.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kKind = QStringLiteral("quillmarsh.bookmark");
constexpr int kVersion = 1;

// The path a local file URL names, byte for byte: "%E9" in a URL is that byte, whatever text it would decode to.
QByteArray nativePath(const QUrl& url)
{
    return pathBytes(localPath(url));
}

// The identity of the folder at `path`, or nothing with the reason in `error`.
std::optional<Identity> folderIdentity(const QByteArray& path, QString* error)
{
    int failure = 0;
    const std::optional<Identity> identity = identityOf(path, true, &failure);
    if (!identity && error)
        *error = QString::fromLocal8Bit(std::strerror(failure));
    return identity;
}

// Device and inode are stored as decimal text because a JSON number is a double, exact only up to
// 2^53. A value stored as a bare number reads as empty text here and is rejected.
std::optional<quint64> number(const QJsonValue& value)
{
    bool ok = false;
    const quint64 n = value.toString().toULongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

} // namespace

std::optional<QByteArray> LinuxBookmarks::create(const QUrl& folder, QString* error)
{
    if (!folder.isLocalFile() || folder.toLocalFile().isEmpty()) {
        if (error)
            *error = QStringLiteral("The item is not a local file");
        return std::nullopt;
    }
    const QString path = folder.toLocalFile();
    const QByteArray native = nativePath(folder);
    const auto identity = folderIdentity(native, error);
    if (!identity)
        return std::nullopt;
    QJsonObject record{
        {QStringLiteral("kind"), kKind},
        {QStringLiteral("version"), kVersion},
        {QStringLiteral("path"), path},
        {QStringLiteral("device"), QString::number(identity->device)},
        {QStringLiteral("inode"), QString::number(identity->inode)},
    };
    // A name that is not UTF-8 has no exact text: the URL keeps it ("caf%E9"). Other records stay as they were.
    if (QFile::encodeName(path) != native)
        record.insert(QStringLiteral("url"), folder.toString(QUrl::FullyEncoded));
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

std::optional<LinuxBookmarks::Record> LinuxBookmarks::Record::read(const QByteArray& data)
{
    const QJsonObject record = QJsonDocument::fromJson(data).object();
    const QString path = record.value(QStringLiteral("path")).toString();
    const auto device = number(record.value(QStringLiteral("device")));
    const auto inode = number(record.value(QStringLiteral("inode")));
    // The path has to be absolute even when a URL is present and takes its place below.
    if (record.value(QStringLiteral("kind")).toString() != kKind
        || record.value(QStringLiteral("version")).toInt() != kVersion || !path.startsWith(QLatin1Char('/')) || !device
        || !inode)
        return std::nullopt;
    // A URL, when present, decides the path. If it is unusable the whole record is refused, since
    // the path text beside it does not give the exact bytes.
    if (const QJsonValue url = record.value(QStringLiteral("url")); url.isString()) {
        const QUrl exact(url.toString(), QUrl::StrictMode);
        if (!exact.isValid() || !exact.isLocalFile())
            return std::nullopt;
        return Record{nativePath(exact), exact, *device, *inode};
    }
    return Record{QFile::encodeName(path), QUrl::fromLocalFile(path), *device, *inode};
}

std::optional<LinuxBookmarks::Record> LinuxBookmarks::record(const QByteArray& data)
{
    {
        // The inner scope releases the read lock before the write lock is taken: QReadWriteLock
        // cannot upgrade, and asking for it while still reading would deadlock.
        QReadLocker lock(&m_lock);
        if (const auto known = m_records.constFind(data); known != m_records.constEnd())
            return *known;
    }
    // Parsed without a lock, so two threads may both read the same new data; the second insert
    // then replaces an equal value. Unreadable data is cached too, as an empty result.
    const std::optional<Record> read = Record::read(data);
    QWriteLocker lock(&m_lock);
    // Clearing at 256 entries bounds the memory. It is harmless to callers, who hold copies, and
    // costs one more parse per bookmark still in use.
    if (m_records.size() >= kRecordsKept)
        m_records.clear();
    m_records.insert(data, read);
    return read;
}

BookmarkResolution LinuxBookmarks::resolve(const QByteArray& data)
{
    BookmarkResolution result;
    const std::optional<Record> record = this->record(data);
    if (!record) {
        result.error = QStringLiteral("The bookmark data is unreadable");
        return result;
    }
    QString why;
    const auto identity = folderIdentity(record->path, &why);
    if (!identity) {
        result.error = why;
        return result;
    }
    result.ok = true;
    result.url = record->url;
    // Stale is still a success: if the folder recorded with inode 41 was deleted and made anew as
    // inode 97, ok is true, the URL is the recorded one and stale is set.
    result.stale = identity->device != record->device || identity->inode != record->inode;
    return result;
}

bool LinuxBookmarks::startAccess(const QUrl& folder)
{
    if (!folder.isLocalFile())
        return false;
    const QByteArray path = nativePath(folder);
    // A folder is reached when it can be entered, anything else when it exists: one call in the common case.
    if (::access(path.constData(), X_OK) == 0)
        return true;
    // Reached when the X_OK test fails, as it does for a plain file of mode 0644. A folder that
    // cannot be entered is refused; another kind of item needs only to exist.
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    return ::access(path.constData(), F_OK) == 0;
}

std::optional<QUrl> LinuxBookmarks::resolveAndStartAccess(const QByteArray& data)
{
    // The short way skips the identity comparison, so staleness goes unnoticed here. Unreadable
    // data, or a path that fails the X_OK test, goes on to the base class.
    const std::optional<Record> record = this->record(data);
    if (record && ::access(record->path.constData(), X_OK) == 0)
        return record->url;
    return BookmarkProvider::resolveAndStartAccess(data);
}

void LinuxBookmarks::stopAccess(const QUrl&)
{
    // Reaching a folder holds nothing open.
}
