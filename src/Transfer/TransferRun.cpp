#include "Transfer/TransferRun.h"

#include "Model/Urls.h"
#include "Services/Logger.h"
#include "Services/Sandbox.h"
#include "Transfer/FileGatherer.h"
#include "Transfer/TransferPool.h"
#include "Transfer/TransferPublisher.h"
#include "Transfer/TransferWorker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kChunkSize = 4 * 1024 * 1024;
// Files up to this size, one after another in a folder that exists, are copied side by side: with many small files
// the time goes to the system calls of each file, not to moving bytes.
constexpr qint64 kSmallFileSize = 1024 * 1024;
constexpr std::size_t kWindowSize = 128;
constexpr double kBytesPerMB = 1048576.0;
constexpr double kSpeedWindowSeconds = 0.25;

const QString kSameDir = QStringLiteral("Transfer to same dir");
const QString kOnTheSpot = QStringLiteral("Transfer on the spot");

template <typename F>
SysResult retrying(F&& call)
{
    for (;;) {
        const SysResult r = call();
        if (r.error != EINTR)
            return r;
    }
}

QStringList components(const QString& cleanPath)
{
    return cleanPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString standardizedPath(const QUrl& url)
{
    return QDir::cleanPath(url.toLocalFile());
}

// The last non-empty component, or "/" when there is none. Runs once or twice per copied file: no splitting.
QString lastComponent(const QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    if (end == 0)
        return QStringLiteral("/");
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> identityOf(const QString& path, bool followLinks)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return std::nullopt;
    return Identity{info.st_dev, info.st_ino};
}

bool isFolder(const QString& path, bool followLinks)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return false;
    return S_ISDIR(info.st_mode);
}

// The path with every link resolved (the longest existing leading part resolved, the rest appended).
QString resolvedPath(const QString& path)
{
    QString existing = path;
    QStringList rest;
    while (!existing.isEmpty() && existing != QLatin1String("/")) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty()) {
            QString out = canonical;
            for (const QString& part : rest)
                out += QLatin1Char('/') + part;
            return QDir::cleanPath(out);
        }
        rest.prepend(lastComponent(existing));
        existing = QFileInfo(existing).path();
    }
    return QDir::cleanPath(QLatin1Char('/') + rest.join(QLatin1Char('/')));
}

QString parentPath(const QString& cleanPath)
{
    // The common case, a clean absolute path, without splitting it.
    qsizetype end = cleanPath.size();
    while (end > 0 && cleanPath.at(end - 1) == QLatin1Char('/'))
        --end;
    const qsizetype slash = end > 0 ? cleanPath.lastIndexOf(QLatin1Char('/'), end - 1) : -1;
    if (slash == 0)
        return QStringLiteral("/");
    if (slash > 0) {
        const QString prefix = cleanPath.left(slash);
        if (prefix.startsWith(QLatin1Char('/')) && !prefix.endsWith(QLatin1Char('/'))
            && !prefix.contains(QLatin1String("//")))
            return prefix;
    }
    QStringList parts = components(cleanPath);
    if (!parts.isEmpty())
        parts.removeLast();
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

// Whether two items of these sources could have one destination: when two share a name, or one is not spelled as
// its clean path (its items' paths then need cleaning to say where they go).
bool sourcesCanShareDestinations(const QList<QUrl>& sources)
{
    QSet<QString> names;
    for (const QUrl& source : sources) {
        const QString path = source.toLocalFile();
        const QString clean = QDir::cleanPath(path);
        const QString name = lastComponent(clean);
        if ((path != clean && path != clean + QLatin1Char('/')) || names.contains(name))
            return true;
        names.insert(name);
    }
    return false;
}

} // namespace

QUrl appendingPath(const QUrl& folder, const QString& relativePath)
{
    QString path = folder.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    QUrl out = folder;
    out.setPath(path + relativePath);
    return out;
}

TransferRun::TransferRun(TransferWorker* job, std::shared_ptr<TransferPublisher> publisher,
                         std::shared_ptr<TransferReport> report, std::shared_ptr<FileDescriptorOps> ops, bool debug)
    : m_job(job),
      m_publisher(std::move(publisher)),
      m_report(std::move(report)),
      m_ops(ops ? std::move(ops) : posixFileDescriptorOps()),
      m_debug(debug)
{
}

void TransferRun::post(std::function<void()> fn, bool urgent)
{
    if (m_publisher)
        m_publisher->post(std::move(fn), urgent);
}

void TransferRun::refuse(const QString& standardized, const QString& error)
{
    TransferReportSource source;
    source.name = lastComponent(standardized);
    source.path = absoluteString(QUrl::fromLocalFile(standardized));
    source.valid = false;
    source.error = error;
    m_report->sources.append(source);
}

bool TransferRun::isValidSource(const QUrl& source, const QUrl& destination)
{
    const QString s = standardizedPath(source);
    const QString d = standardizedPath(destination);
    const QStringList sParts = components(s);
    const QStringList dParts = components(d);

    // By path, as spelled.
    if (dParts.mid(0, sParts.size()) == sParts) {
        refuse(s, kSameDir);
        return false;
    }
    if (sParts.mid(0, sParts.size() - 1) == dParts && !sParts.isEmpty()) {
        refuse(s, kOnTheSpot);
        return false;
    }

    // By resolved path: a favourite reached through a link names the same folder.
    const QString realS = resolvedPath(s);
    const QString realD = resolvedPath(d);
    const QStringList realSParts = components(realS);
    const QStringList realDParts = components(realD);
    if (realDParts.mid(0, realSParts.size()) == realSParts) {
        refuse(s, kSameDir);
        return false;
    }
    const QString realSourceFolder = resolvedPath(parentPath(s));
    if (components(realSourceFolder) == realDParts) {
        refuse(s, kOnTheSpot);
        return false;
    }

    // By identity: bind mounts and hard links give other paths to the same folder or file.
    if (const auto sourceId = identityOf(s, true)) {
        QStringList walk = realDParts;
        for (;;) {
            const auto id = identityOf(QLatin1Char('/') + walk.join(QLatin1Char('/')), true);
            if (id && *id == *sourceId) {
                refuse(s, kSameDir);
                return false;
            }
            if (walk.isEmpty())
                break;
            walk.removeLast();
        }
    }
    const auto folderId = identityOf(parentPath(s), true);
    const auto destinationId = identityOf(d, true);
    if (folderId && destinationId && *folderId == *destinationId) {
        refuse(s, kOnTheSpot);
        return false;
    }
    const auto ownId = identityOf(s, false);
    const auto namesake = identityOf(d + QLatin1Char('/') + lastComponent(s), false);
    if (ownId && namesake && *ownId == *namesake) {
        refuse(s, kOnTheSpot);
        return false;
    }
    return true;
}

bool TransferRun::hasEnoughDiskSpace(qint64 needed, const QUrl& destination)
{
    const QByteArray path = QFile::encodeName(destination.toLocalFile());
    const SysResult available = m_ops->availableSpace(path.constData());
    if (!available.ok()) {
        throw QuillmarshError{QStringLiteral("Could not determine space on target disk due to: ")
                              + errnoText(available.error)};
    }
    Logger::log(QStringLiteral("Size available: %1 > %2 = %3")
                    .arg(needed)
                    .arg(available.value)
                    .arg(needed > available.value ? QStringLiteral("true") : QStringLiteral("false")));
    return available.value >= needed;
}

bool TransferRun::createDirectory(const QUrl& url)
{
    const QString path = url.toLocalFile();
    if (QDir().mkpath(path) && QFileInfo(path).isDir())
        return true;
    Logger::log(QStringLiteral("Could not create directory for url ") + absoluteString(url));
    const int error = errno;
    Logger::log(errnoText(error ? error : EIO));
    return false;
}

bool TransferRun::ensureFolder(const QString& path)
{
    QMutexLocker lock(&m_foldersMutex);
    if (path == m_lastFolder)
        return true;
    if (!m_knownFolders.contains(path)) {
        if (!createDirectory(QUrl::fromLocalFile(path)))
            return false;
        m_knownFolders.insert(path);
    }
    m_lastFolder = path;
    return true;
}

bool TransferRun::isKnownFolder(const QString& path)
{
    QMutexLocker lock(&m_foldersMutex);
    return path == m_lastFolder || m_knownFolders.contains(path);
}

bool TransferRun::sizesFromCopy(TransferWorkerValidationType validation, const Pending& p)
{
    return validation == TransferWorkerValidationType::Size && S_ISREG(p.ownMode);
}

void TransferRun::copyWindow(std::vector<Pending>& window, bool durable, TransferWorkerValidationType validation)
{
    QtConcurrent::blockingMap(TransferPool::helpers(), window, [&](Pending& p) {
        p.entry.copyResult = copyItem(*p.item, {p.sourcePath, p.destPath, p.entry.name}, durable, p.ownMode,
                                      sizesFromCopy(validation, p) ? &p.sizes : nullptr, &p.deferred);
    });
    for (Pending& p : window) {
        for (const QString& message : std::as_const(p.deferred.messages))
            Logger::log(message);
        for (auto& fn : p.deferred.posts)
            post(std::move(fn));
        p.deferred = {};
    }
}

void TransferRun::removeItem(const QUrl& url)
{
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    struct stat info {};
    int rc = ::lstat(path.constData(), &info);
    if (rc == 0)
        rc = S_ISDIR(info.st_mode) ? ::rmdir(path.constData()) : ::unlink(path.constData());
    if (rc != 0) {
        const int error = errno;
        Logger::log(QStringLiteral("File was copied, but cannot be deleted: ") + absoluteString(url));
        Logger::log(errnoText(error));
    }
}

int TransferRun::openDestination(const QString& destPath, QByteArray* createdPath, bool* replaces)
{
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

    // Nothing there yet: the file itself is created, exclusively (never through a link, never over a file).
    const QByteArray finalPath = QFile::encodeName(destPath);
    const SysResult direct = retrying([&] { return m_ops->open(finalPath.constData(), flags, 0600); });
    if (direct.ok()) {
        *createdPath = finalPath;
        *replaces = false;
        return static_cast<int>(direct.value);
    }
    if (direct.error != EEXIST)
        return -1;

    // Something is there: the copy goes to a temporary file beside it and replaces it only when complete.
    const QByteArray encodedFolder = QFile::encodeName(parentPath(destPath));
    const QByteArray encodedName = QFile::encodeName(lastComponent(destPath));
    for (int attempt = 0; attempt < 32; ++attempt) {
        const QByteArray tag = QByteArray::number(QRandomGenerator::global()->generate(), 16);
        const QByteArray leaf = encodedName.size() > 200 ? ".quillmarsh-" + tag + ".part"
                                                         : "." + encodedName + ".quillmarsh-" + tag + ".part";
        const QByteArray candidate = encodedFolder + '/' + leaf;
        const SysResult fd = retrying([&] { return m_ops->open(candidate.constData(), flags, 0600); });
        if (fd.ok()) {
            *createdPath = candidate;
            *replaces = true;
            return static_cast<int>(fd.value);
        }
        if (fd.error != EEXIST)
            return -1;
    }
    return -1;
}

CopyResult TransferRun::copyFile(const GatheredItem& item, const QUrl& destination, bool durable)
{
    const QUrl destUrl = appendingPath(destination, item.relativePath);
    const QString source = item.localPath();
    return copyItem(item, {source, QDir::cleanPath(destUrl.toLocalFile()), lastComponent(source)}, durable, 0);
}

CopyResult TransferRun::copyItem(const GatheredItem& item, const ItemPaths& paths, bool durable, unsigned ownMode,
                                 CopiedSizes* sizes, Deferred* deferred)
{
    auto hand = [&](std::function<void()> fn) {
        if (deferred)
            deferred->posts.push_back(std::move(fn));
        else
            post(std::move(fn));
    };
    const QString& sourceLocalPath = paths.source;
    const QString& destPath = paths.destination;
    using Clock = std::chrono::steady_clock;
    const int index = item.index;
    TransferWorker* job = m_job;

    // The file's changes, handed over one step late so a small file goes to the GUI thread as one change: begun,
    // its chunks, its end.
    struct FileUpdate {
        QString beginName; // non-empty: the file begins
        qint64 chunk = 0;
        bool hasChunk = false;
        double speed = 0;
        double speedMBs = 0;
        bool end = false;
        double average = 0;
    };
    FileUpdate update;
    update.beginName = paths.name;
    bool begun = false;
    auto flush = [&] {
        if (begun && !update.hasChunk && !update.end)
            return;
        hand([job, index, u = update] {
            if (!u.beginName.isNull())
                job->beginFile(index, u.beginName);
            if (u.hasChunk)
                job->applyChunk(index, u.chunk, u.speed, u.speedMBs);
            if (u.end)
                job->endFile(index, u.average);
        });
        begun = true;
        update = FileUpdate{};
        update.beginName = QString();
    };

    int source = -1;
    int target = -1;
    QByteArray tempPath; // the file this copy created: removed again unless the copy completes
    bool replaces = false;
    std::vector<char> buffer;

    auto fail = [&](const QString& text) {
        flush();
        if (target >= 0)
            m_ops->close(target);
        if (!tempPath.isEmpty())
            m_ops->unlink(tempPath.constData());
        if (source >= 0)
            m_ops->close(source);
        if (deferred)
            deferred->messages.append(text);
        else
            Logger::log(text);
        return CopyResult::error(text);
    };

    // Regular files only (a link to one is followed): a FIFO, device or socket is never opened for reading.
    const QByteArray sourcePath = QFile::encodeName(sourceLocalPath);
    struct stat sourceInfo {};
    sourceInfo.st_mode = ownMode;
    if (!S_ISREG(ownMode) && ::stat(sourcePath.constData(), &sourceInfo) != 0)
        return fail(errnoText(errno));
    if (!S_ISREG(sourceInfo.st_mode))
        return fail(QStringLiteral("Not a regular file"));
    const SysResult opened = retrying(
        [&] { return m_ops->open(sourcePath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0); });
    if (!opened.ok())
        return fail(errnoText(opened.error));
    source = static_cast<int>(opened.value);
    if (!m_ops->fstat(source, &sourceInfo).ok() || !S_ISREG(sourceInfo.st_mode))
        return fail(QStringLiteral("Not a regular file"));

    Sandbox::shared().accessLocalPath(destPath, [&](const SandboxAccessResult&) {
        if (ensureFolder(parentPath(destPath)))
            target = openDestination(destPath, &tempPath, &replaces);
    });
    if (target < 0) {
        flush();
        m_ops->close(source);
        return CopyResult::error(QStringLiteral("destFile is nil"));
    }

    const auto start = Clock::now();
    auto lastUpdate = start;
    qint64 bytesSinceUpdate = 0;
    double speed = 0;
    double speedMBs = 0;
    qint64 copied = 0;
    bool kernelCopy = true;
    // The copy ends at the size the source had when it was opened, confirmed by one look at its size then (which a
    // size check reuses); a source that grew meanwhile is copied on. A source whose size says nothing (0) is read
    // until the end.
    qint64 expected = sourceInfo.st_size;
    qint64 sourceSizeAtEnd = -1;

    for (;;) {
        if (TransferPool::isStopping())
            return fail(errnoText(ECANCELED));
        qint64 n = 0;
        if (kernelCopy) {
            const SysResult r = retrying([&] { return m_ops->copyFileRange(source, target, kChunkSize); });
            if (!r.ok()) {
                if (r.error != EXDEV && r.error != EOPNOTSUPP && r.error != ENOSYS && r.error != EINVAL)
                    return fail(errnoText(r.error));
                kernelCopy = false;
            } else if (r.value == 0 && copied == 0 && sourceInfo.st_size > 0) {
                kernelCopy = false; // some file systems answer 0 instead of an error
            } else {
                n = r.value;
            }
        }
        if (!kernelCopy) {
            if (buffer.empty())
                buffer.resize(kChunkSize);
            const SysResult r = retrying([&] { return m_ops->read(source, buffer.data(), buffer.size()); });
            if (!r.ok())
                return fail(errnoText(r.error));
            n = r.value;
            qint64 written = 0;
            while (written < n) {
                const SysResult w = retrying([&] {
                    return m_ops->write(target, buffer.data() + written, static_cast<size_t>(n - written));
                });
                if (!w.ok())
                    return fail(errnoText(w.error));
                if (w.value == 0)
                    return fail(errnoText(EIO));
                written += w.value;
            }
        }
        if (n == 0)
            break;
        copied += n;

        bytesSinceUpdate += n;
        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - lastUpdate).count();
        if (elapsed > kSpeedWindowSeconds) {
            speed = static_cast<double>(bytesSinceUpdate) / elapsed;
            speedMBs = speed / kBytesPerMB;
            lastUpdate = now;
            bytesSinceUpdate = 0;
        }
        flush(); // the previous chunk
        update.hasChunk = true;
        update.chunk = n;
        update.speed = speed;
        update.speedMBs = speedMBs;

        if (expected > 0 && copied >= expected) {
            struct stat now {};
            if (!m_ops->fstat(source, &now).ok()) {
                expected = 0; // read on until the end
            } else if (now.st_size <= copied) {
                sourceSizeAtEnd = now.st_size;
                break;
            } else {
                expected = now.st_size;
            }
        }
    }

    if (durable) {
        const SysResult synced = retrying([&] { return m_ops->fsync(target); });
        if (!synced.ok())
            return fail(errnoText(synced.error));
    }
    CopiedSizes measured;
    if (sizes) {
        struct stat info {};
        if (sourceSizeAtEnd < 0 && m_ops->fstat(source, &info).ok())
            sourceSizeAtEnd = info.st_size;
        if (sourceSizeAtEnd >= 0 && m_ops->fstat(target, &info).ok())
            measured = {sourceSizeAtEnd, static_cast<qint64>(info.st_size)};
    }
    m_ops->close(target);
    target = -1;
    if (replaces) {
        const QByteArray finalPath = QFile::encodeName(destPath);
        const SysResult renamed = m_ops->rename(tempPath.constData(), finalPath.constData());
        if (!renamed.ok())
            return fail(errnoText(renamed.error));
    }
    tempPath.clear();
    if (durable) {
        // The new name is on disk too before a source goes.
        const QByteArray folder = QFile::encodeName(parentPath(destPath));
        const SysResult dir = retrying([&] { return m_ops->open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
        const SysResult synced = dir.ok() ? retrying([&] { return m_ops->fsync(static_cast<int>(dir.value)); }) : dir;
        if (dir.ok())
            m_ops->close(static_cast<int>(dir.value));
        if (!synced.ok())
            return fail(errnoText(synced.error));
    }

    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double average = (item.size > 0 && elapsed > 0) ? static_cast<double>(item.size) / elapsed : 0.0;
    update.end = true;
    update.average = average;
    flush();
    m_ops->close(source);
    if (sizes)
        *sizes = measured;
    return CopyResult::done();
}

bool TransferRun::validate(const QUrl& source, const QUrl& destination, TransferWorkerValidationType type) const
{
    return validatePaths(source.toLocalFile(), destination.toLocalFile(), [&] { return source; },
                         [&] { return destination; }, type, CopiedSizes{});
}

bool TransferRun::validatePaths(const QString& sourcePath, const QString& destPath,
                                const std::function<QUrl()>& source, const std::function<QUrl()>& destination,
                                TransferWorkerValidationType type,
                                const CopiedSizes& sizes) const
{
    bool ok = false;
    switch (type) {
    case TransferWorkerValidationType::Off:
        return true;
    case TransferWorkerValidationType::MD5:
        return false;
    case TransferWorkerValidationType::Size:
        ok = sizes.known() ? sizesEqual(sizes.source, sizes.destination)
                           : sizesMatch(sourcePath, destPath, source(), destination());
        break;
    case TransferWorkerValidationType::Sha256:
        ok = validateSha256(source(), destination());
        break;
    }
    if (!ok) {
        Logger::log(QStringLiteral("Validation failed for ") + absoluteString(source()) + QStringLiteral(" and ")
                    + absoluteString(destination()));
    }
    return ok;
}

bool TransferRun::validateSize(const QUrl& source, const QUrl& destination) const
{
    return sizesMatch(source.toLocalFile(), destination.toLocalFile(), source, destination);
}

bool TransferRun::sizesMatch(const QString& sourceLocalPath, const QString& destLocalPath, const QUrl& source,
                             const QUrl& destination) const
{
    struct stat sourceInfo {};
    struct stat destInfo {};
    const QByteArray sourcePath = QFile::encodeName(sourceLocalPath);
    const QByteArray destPath = QFile::encodeName(destLocalPath);
    if (::lstat(sourcePath.constData(), &sourceInfo) != 0 || ::lstat(destPath.constData(), &destInfo) != 0) {
        Logger::log(errnoText(errno));
        Logger::log(QStringLiteral("Could not determine size for ") + absoluteString(source) + QStringLiteral(" or ")
                    + absoluteString(destination));
        return false;
    }
    return sizesEqual(sourceInfo.st_size, destInfo.st_size);
}

bool TransferRun::sizesEqual(qint64 source, qint64 destination) const
{
    if (m_debug) {
        Logger::log(QString::number(source));
        Logger::log(QString::number(destination));
    }
    return source == destination;
}

bool TransferRun::validateSha256(const QUrl& source, const QUrl& destination) const
{
    const std::optional<QString> a = Hasher::sha256(source);
    const std::optional<QString> b = Hasher::sha256(destination);
    if (m_debug) {
        Logger::log(a.value_or(QString()));
        Logger::log(b.value_or(QString()));
    }
    return a && b && *a == *b;
}

void TransferRun::removeEmptiedFolders(const QList<GatheredItem>& items, int first, int end, const QUrl& source)
{
    // Deepest first: gathering lists a folder before what it holds, so the reverse order empties children first.
    // rmdir() removes only an empty folder: whatever was not moved stays where it is.
    for (int i = end - 1; i >= first; --i) {
        if (isFolder(items[i].path, false))
            removeItem(items[i].url());
    }
    if (isFolder(source.toLocalFile(), false))
        removeItem(source);
}

TransferWorkerResult TransferRun::run(const QList<QUrl>& sources, const QUrl& destination, DragOperation operation,
                                      TransferWorkerValidationType validation)
{
    TransferWorker* job = m_job;
    const bool move = operation == DragOperation::move;
    const QUrl standardizedDestination = QUrl::fromLocalFile(standardizedPath(destination));

    QList<QUrl> validSources;
    for (const QUrl& source : sources) {
        if (isValidSource(source, standardizedDestination))
            validSources.append(source);
    }

    QList<GatheredItem> items;
    qint64 totalSize = 0;
    int count = 0;
    struct SourceRange {
        QUrl url;
        int first;
        int end;
    };
    QList<SourceRange> ranges;
    for (const QUrl& source : validSources) {
        TransferReportSource record;
        record.name = lastComponent(standardizedPath(source));
        record.path = absoluteString(source);
        record.valid = true;
        m_report->sources.append(record);
        const int first = count;
        QString basePath = parentPath(standardizedPath(source));
        if (basePath.size() > 1 && basePath.endsWith(QLatin1Char('/')))
            basePath.chop(1);
        FileGatherer::gather(source, basePath == QLatin1String("/") ? QString() : basePath, items, totalSize, count);
        ranges.append({source, first, count});
    }

    if (items.isEmpty()) {
        m_report->dump();
        post([job] { job->applyFinish(TransferWorkerResult::Empty, false); }, true);
        return TransferWorkerResult::Empty;
    }

    m_report->totalSize = totalSize;
    post([job, n = qint64(items.size()), totalSize] { job->applyGathered(n, totalSize); });

    try {
        if (!hasEnoughDiskSpace(totalSize, destination)) {
            post([job] { job->applyFinish(TransferWorkerResult::NotEnoughDiskSpace, true); }, true);
            return TransferWorkerResult::NotEnoughDiskSpace;
        }
    } catch (const QuillmarshError&) {
        post([job] { job->applyFinish(TransferWorkerResult::CouldNotDetermineDiskSpace, true); }, true);
        return TransferWorkerResult::Error;
    }

    m_report->entries.reserve(m_report->entries.size() + items.size());
    QString destinationFolder = destination.toLocalFile();
    if (!destinationFolder.endsWith(QLatin1Char('/')))
        destinationFolder += QLatin1Char('/');
    bool allCopied = true;
    bool allVerified = true;
    bool allFoldersMade = true;
    // File destinations of this job: a later item never replaces an earlier one. The items of one clean source have
    // destinations of their own below its name, so only sources that share a name (or are spelled unclean) can meet.
    QSet<QString> targets;
    const bool destinationsCanMeet = sourcesCanShareDestinations(validSources);
    auto prepare = [&](const GatheredItem& item) {
        Pending p;
        p.item = &item;
        p.sourcePath = item.localPath();
        p.destPath = QDir::cleanPath(destinationFolder + item.relativePath);
        p.entry.name = lastComponent(p.sourcePath);
        p.entry.sourcePath = fileUrlText(p.sourcePath);
        p.entry.destPath = fileUrlText(p.destPath);
        // The item's own kind as gathered (read again only when unknown); the copy opens regular files only, so a
        // file that changed kind since is refused there.
        p.ownMode = item.mode;
        if (p.ownMode == 0) {
            struct stat own {};
            if (::lstat(QFile::encodeName(p.sourcePath).constData(), &own) == 0)
                p.ownMode = own.st_mode;
        }
        return p;
    };
    // True when `destPath` is free in this job (and now taken); a later item never replaces an earlier one.
    auto claim = [&](const QString& destPath) {
        if (!destinationsCanMeet)
            return true;
        if (targets.contains(destPath))
            return false;
        targets.insert(destPath);
        return true;
    };
    auto finish = [&](Pending& p) {
        TransferReportEntry& entry = p.entry;
        if (!entry.copyResult.isDone())
            allCopied = false;
        entry.validationType = validation;
        const GatheredItem& item = *p.item;
        const QString& destPath = p.destPath;
        entry.validationResult =
            validatePaths(p.sourcePath, destPath, [&item] { return item.url(); },
                          [&destPath] { return QUrl::fromLocalFile(destPath); }, validation, p.sizes);
        if (!entry.validationResult)
            allVerified = false;
        // A source goes only when its own copy ended Done (and, being a move, is on disk) and passed its check.
        if (move && entry.copyResult.isDone() && entry.validationResult) {
            removeItem(item.url());
            entry.removed = true;
        }
        m_report->entries.append(std::move(entry));
    };
    // A file that can join a window: small, regular, into a folder this run already has.
    const bool helpers = m_ops == posixFileDescriptorOps(); // the system's own calls are safe from any thread
    auto joinsWindow = [&](const Pending& p) {
        return helpers && S_ISREG(p.ownMode) && p.item->size <= kSmallFileSize && isKnownFolder(parentPath(p.destPath));
    };

    for (qsizetype i = 0; i < items.size();) {
        if (TransferPool::isStopping()) {
            allCopied = false;
            break;
        }
        Pending p = prepare(items[i++]);
        if (S_ISDIR(p.ownMode)) {
            bool made = false;
            Sandbox::shared().accessLocalPath(p.destPath,
                                              [&](const SandboxAccessResult&) { made = ensureFolder(p.destPath); });
            p.entry.copyResult =
                made ? CopyResult::done() : CopyResult::error(QStringLiteral("Could not create dir"));
            allFoldersMade = allFoldersMade && made;
            m_report->entries.append(std::move(p.entry));
            continue;
        }
        if (!claim(p.destPath)) {
            p.entry.copyResult = CopyResult::error(QStringLiteral("Same destination as an earlier item"));
            allCopied = false;
            m_report->entries.append(std::move(p.entry));
            continue;
        }
        if (joinsWindow(p)) {
            std::vector<Pending> window;
            window.push_back(std::move(p));
            while (i < items.size() && window.size() < kWindowSize && S_ISREG(items[i].mode)
                   && items[i].size <= kSmallFileSize) {
                Pending next = prepare(items[i]);
                if (!joinsWindow(next) || (destinationsCanMeet && targets.contains(next.destPath)))
                    break; // taken alone, in turn
                claim(next.destPath);
                window.push_back(std::move(next));
                ++i;
            }
            if (window.size() > 1) {
                copyWindow(window, move, validation);
                for (Pending& w : window)
                    finish(w);
                continue;
            }
            p = std::move(window.front());
        }
        p.entry.copyResult = copyItem(*p.item, {p.sourcePath, p.destPath, p.entry.name}, move, p.ownMode,
                                      sizesFromCopy(validation, p) ? &p.sizes : nullptr);
        finish(p);
    }

    m_report->dump();
    const bool success = allCopied && allVerified && allFoldersMade;
    if (success && move) {
        for (const SourceRange& range : ranges) {
            if (isFolder(range.url.toLocalFile(), false))
                removeEmptiedFolders(items, range.first, range.end, range.url);
        }
    }
    const TransferWorkerResult result = success ? TransferWorkerResult::Done : TransferWorkerResult::Error;
    post([job, result] { job->applyFinish(result, result != TransferWorkerResult::Done); }, true);
    return result;
}
