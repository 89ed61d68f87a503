#include "Transfer/TransferRun.h"

#include "Model/Urls.h"
#include "Services/Logger.h"
#include "Services/Sandbox.h"
#include "Transfer/TransferPaths.h"
#include "Transfer/TransferPool.h"
#include "Transfer/TransferSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TransferPaths;

namespace {

constexpr size_t kChunkSize = 4 * 1024 * 1024;
constexpr double kBytesPerMB = 1048576.0;
constexpr double kSpeedWindowSeconds = 0.25;

using Clock = std::chrono::steady_clock;

template <typename F>
SysResult retrying(F&& call)
{
    for (;;) {
        const SysResult r = call();
        if (r.error != EINTR)
            return r;
    }
}

// A file's changes as the job sees them, handed over one step late so a small file goes to the GUI thread as one
// change: begun, its chunks, its end.
struct FileUpdate {
    QString beginName; // non-null: the file begins
    qint64 chunk = 0;
    bool hasChunk = false;
    double speed = 0;
    double speedMBs = 0;
    bool end = false;
    double average = 0;
};

} // namespace

struct TransferRun::CopyState {
    CopyState(TransferRun& run, const GatheredItem& item, const ItemPaths& paths, bool durable, Deferred* deferred)
        : run(run), item(item), paths(paths), durable(durable), deferred(deferred)
    {
        update.beginName = paths.name;
    }

    TransferRun& run;
    const GatheredItem& item;
    const ItemPaths& paths;
    bool durable;
    Deferred* deferred;

    int source = -1;
    int target = -1;
    QByteArray tempPath; // the file this copy created: removed again unless the copy completes
    bool replaces = false;
    struct stat sourceInfo {};
    qint64 sourceSizeAtEnd = -1;
    Clock::time_point start;
    FileUpdate update;
    bool begun = false;

    // Hands a change to the job, now or (for a copy on a helper thread) kept for later.
    void hand(std::function<void()> fn)
    {
        if (deferred)
            deferred->posts.push_back(std::move(fn));
        else
            run.post(std::move(fn));
    }
    void log(const QString& text)
    {
        if (deferred)
            deferred->messages.append(text);
        else
            Logger::log(text);
    }
    // Hands over the change kept so far (the first one at least: the file has begun).
    void flush()
    {
        if (begun && !update.hasChunk && !update.end)
            return;
        hand([job = run.m_job, index = item.index, u = update] {
            if (!u.beginName.isNull())
                job->beginFile(index, u.beginName);
            if (u.hasChunk)
                job->applyChunk(index, u.chunk, u.speed, u.speedMBs);
            if (u.end)
                job->endFile(index, u.average);
        });
        begun = true;
        update = FileUpdate{};
    }
    // Ends a failed copy: what it created is removed, its descriptors closed, the reason logged.
    CopyResult fail(const QString& text)
    {
        flush();
        FileDescriptorOps& ops = *run.m_ops;
        if (target >= 0)
            ops.close(target);
        if (!tempPath.isEmpty())
            ops.unlink(tempPath.constData());
        if (source >= 0)
            ops.close(source);
        log(text);
        return CopyResult::error(text);
    }
};

CopyResult TransferRun::copyFile(const GatheredItem& item, const QUrl& destination, bool durable)
{
    const QUrl destUrl = appendingPath(destination, item.relativePath);
    const QString source = item.localPath();
    return copyItem(item, {source, QDir::cleanPath(destUrl.toLocalFile()), lastComponent(source)}, durable, 0);
}

CopyResult TransferRun::copyItem(const GatheredItem& item, const ItemPaths& paths, bool durable, unsigned ownMode,
                                 CopiedSizes* sizes, Deferred* deferred)
{
    CopyState c(*this, item, paths, durable, deferred);
    if (const auto failed = openSource(c, ownMode))
        return *failed;
    if (!openTarget(c)) {
        c.flush();
        m_ops->close(c.source);
        return CopyResult::error(QStringLiteral("destFile is nil"));
    }
    if (const auto failed = copyContent(c))
        return *failed;
    return complete(c, sizes);
}

// Regular files only (a link to one is followed): a FIFO, device or socket is never opened for reading.
std::optional<CopyResult> TransferRun::openSource(CopyState& c, unsigned ownMode)
{
    const QByteArray sourcePath = QFile::encodeName(c.paths.source);
    c.sourceInfo.st_mode = ownMode;
    if (!S_ISREG(ownMode) && ::stat(sourcePath.constData(), &c.sourceInfo) != 0)
        return c.fail(errnoText(errno));
    if (!S_ISREG(c.sourceInfo.st_mode))
        return c.fail(QStringLiteral("Not a regular file"));
    const SysResult opened = retrying(
        [&] { return m_ops->open(sourcePath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0); });
    if (!opened.ok())
        return c.fail(errnoText(opened.error));
    c.source = static_cast<int>(opened.value);
    if (!m_ops->fstat(c.source, &c.sourceInfo).ok() || !S_ISREG(c.sourceInfo.st_mode))
        return c.fail(QStringLiteral("Not a regular file"));
    return std::nullopt;
}

bool TransferRun::openTarget(CopyState& c)
{
    const QString& destPath = c.paths.destination;
    Sandbox::shared().accessLocalPath(destPath, [&](const SandboxAccessResult&) {
        if (ensureFolder(parentPath(destPath)))
            c.target = openDestination(destPath, &c.tempPath, &c.replaces);
    });
    return c.target >= 0;
}

// The chunks, through the kernel's copy where it can. The copy ends at the size the source had when it was opened,
// confirmed by one look at its size then (which a size check reuses); a source that grew meanwhile is copied on. A
// source whose size says nothing (0) is read until the end.
std::optional<CopyResult> TransferRun::copyContent(CopyState& c)
{
    c.start = Clock::now();
    auto lastUpdate = c.start;
    qint64 bytesSinceUpdate = 0;
    double speed = 0;
    double speedMBs = 0;
    qint64 copied = 0;
    bool kernelCopy = true;
    qint64 expected = c.sourceInfo.st_size;
    std::vector<char> buffer;

    for (;;) {
        if (TransferPool::isStopping())
            return c.fail(errnoText(ECANCELED));
        qint64 n = 0;
        if (kernelCopy) {
            const SysResult r = retrying([&] { return m_ops->copyFileRange(c.source, c.target, kChunkSize); });
            if (!r.ok()) {
                if (r.error != EXDEV && r.error != EOPNOTSUPP && r.error != ENOSYS && r.error != EINVAL)
                    return c.fail(errnoText(r.error));
                kernelCopy = false;
            } else if (r.value == 0 && copied == 0 && c.sourceInfo.st_size > 0) {
                kernelCopy = false; // some file systems answer 0 instead of an error
            } else {
                n = r.value;
            }
        }
        if (!kernelCopy) {
            if (buffer.empty())
                buffer.resize(kChunkSize);
            const SysResult r = retrying([&] { return m_ops->read(c.source, buffer.data(), buffer.size()); });
            if (!r.ok())
                return c.fail(errnoText(r.error));
            n = r.value;
            for (qint64 written = 0; written < n;) {
                const SysResult w = retrying([&] {
                    return m_ops->write(c.target, buffer.data() + written, static_cast<size_t>(n - written));
                });
                if (!w.ok())
                    return c.fail(errnoText(w.error));
                if (w.value == 0)
                    return c.fail(errnoText(EIO));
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
        c.flush(); // the previous chunk
        c.update.hasChunk = true;
        c.update.chunk = n;
        c.update.speed = speed;
        c.update.speedMBs = speedMBs;

        if (expected > 0 && copied >= expected) {
            struct stat now {};
            if (!m_ops->fstat(c.source, &now).ok()) {
                expected = 0; // read on until the end
            } else if (now.st_size <= copied) {
                c.sourceSizeAtEnd = now.st_size;
                break;
            } else {
                expected = now.st_size;
            }
        }
    }
    return std::nullopt;
}

// Puts a fully written copy in place: on disk first when durable, under its name, and its folder entry on disk too.
CopyResult TransferRun::complete(CopyState& c, CopiedSizes* sizes)
{
    if (c.durable) {
        const SysResult synced = retrying([&] { return m_ops->fsync(c.target); });
        if (!synced.ok())
            return c.fail(errnoText(synced.error));
    }
    CopiedSizes measured;
    if (sizes) {
        struct stat info {};
        if (c.sourceSizeAtEnd < 0 && m_ops->fstat(c.source, &info).ok())
            c.sourceSizeAtEnd = info.st_size;
        if (c.sourceSizeAtEnd >= 0 && m_ops->fstat(c.target, &info).ok())
            measured = {c.sourceSizeAtEnd, static_cast<qint64>(info.st_size)};
    }
    m_ops->close(c.target);
    c.target = -1;
    if (c.replaces) {
        const QByteArray finalPath = QFile::encodeName(c.paths.destination);
        const SysResult renamed = m_ops->rename(c.tempPath.constData(), finalPath.constData());
        if (!renamed.ok())
            return c.fail(errnoText(renamed.error));
    }
    c.tempPath.clear();
    if (c.durable) {
        // The new name is on disk too before a source goes.
        const QByteArray folder = QFile::encodeName(parentPath(c.paths.destination));
        const SysResult dir =
            retrying([&] { return m_ops->open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
        const SysResult synced = dir.ok() ? retrying([&] { return m_ops->fsync(static_cast<int>(dir.value)); }) : dir;
        if (dir.ok())
            m_ops->close(static_cast<int>(dir.value));
        if (!synced.ok())
            return c.fail(errnoText(synced.error));
    }

    const double elapsed = std::chrono::duration<double>(Clock::now() - c.start).count();
    c.update.end = true;
    c.update.average = (c.item.size > 0 && elapsed > 0) ? static_cast<double>(c.item.size) / elapsed : 0.0;
    c.flush();
    m_ops->close(c.source);
    if (sizes)
        *sizes = measured;
    return CopyResult::done();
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
