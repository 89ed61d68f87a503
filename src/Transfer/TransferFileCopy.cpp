#include "Transfer/TransferRun.h"

#include "Platform/Paths/LocalPath.h"
#include "Platform/Paths/UrlText.h"
#include "Services/Logger.h"
#include "Services/Sandbox.h"
#include "Transfer/ContentMover.h"
#include "Transfer/TemporaryFiles.h"
#include "Transfer/TransferPaths.h"
#include "Transfer/TransferPool.h"
#include "Transfer/TransferSink.h"
#include "Transfer/TransferSpeed.h"

#include <QDir>
#include <QMutexLocker>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TransferPaths;

namespace {

constexpr int kCopyAttempts = 3;

using Clock = TransferSpeed::Clock;

// A file's changes as the job sees them, handed over one step late so a small file goes to the GUI thread as one
// change: begun, its chunks, its end.
struct FileUpdate {
    QString beginName; // non-null: the file begins
    qint64 chunk = 0;
    bool hasChunk = false;
    double speed = 0;    // the file's
    double jobSpeed = 0; // the job's, over all its files
    bool end = false;
    double average = 0;
};

} // namespace

struct TransferRun::CopyState {
    CopyState(TransferRun& owner, const GatheredItem& gathered, const ItemPaths& itemPaths, bool syncToDisk,
              Deferred* pending)
        : run(owner), item(gathered), paths(itemPaths), durable(syncToDisk), deferred(pending)
    {
        update.beginName = paths.name;
    }

    TransferRun& run;
    const GatheredItem& item;
    const ItemPaths& paths;
    bool durable;
    Deferred* deferred;
    DestinationFolders::Handle folder;                             // the destination's folder, held open
    QByteArray name = pathBytes(lastComponent(paths.destination)); // the destination's name in it

    int source = -1;
    int target = -1;
    QByteArray tempPath;       // the file this copy created: removed again unless the copy completes
    struct stat sourceInfo {}; // as the copy began
    qint64 copied = 0;         // bytes handed to the job as written
    bool sourceChanged = false;
    bool gone = false;          // the destination's folder was found removed (and let go of): made again, copied again
    struct stat sourceAtEnd {}; // as the copy ended, when the content loop read it
    bool endKnown = false;
    Clock::time_point start;
    FileUpdate update;
    bool begun = false;

    // Hands a change to the job, now or (for a copy on a helper thread) kept for later.
    void hand(std::function<void()> fn)
    {
        if (deferred) {
            // Under the gate's lock: the run opens it by handing over what was kept, in order, then lets changes
            // through.
            QMutexLocker lock(deferred->gate ? &deferred->gate->mutex : nullptr);
            if (!deferred->gate || !deferred->gate->open) {
                deferred->posts.push_back(std::move(fn));
                return;
            }
        }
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
                job->applyChunk(index, u.chunk, u.speed, u.jobSpeed);
            if (u.end)
                job->endFile(index, u.average);
        });
        begun = true;
        update = FileUpdate{};
    }
    // Ends a failed copy: what it created is removed, its descriptors closed, the reason logged (unless `quietly`:
    // the copy is made again).
    CopyResult fail(const QString& text, bool quietly = false)
    {
        flush();
        FileDescriptorOps& ops = *run.m_ops;
        if (target >= 0)
            ops.close(target);
        if (!tempPath.isEmpty())
            ops.unlinkAt(folder->fd, tempPath.constData());
        if (source >= 0)
            ops.close(source);
        if (!quietly)
            log(text);
        return CopyResult::error(text);
    }
};

CopyResult TransferRun::copyFile(const GatheredItem& item, const QString& destination, bool durable)
{
    const QString source = item.localPath();
    return copyItem(item,
                    {source, QDir::cleanPath(appendingPath(destination, item.relativePath())), lastComponent(source)},
                    durable, 0);
}

CopyResult TransferRun::copyItem(const GatheredItem& item, const ItemPaths& paths, bool durable, unsigned ownMode,
                                 CopyRecord* record, Deferred* deferred)
{
    // A source that changes while it is read would give a copy of bytes that never were together, and a copy whose
    // folder was removed meanwhile has nowhere to go: each is copied again (into the folder made anew).
    for (int attempt = 1;; ++attempt) {
        CopyState c(*this, item, paths, durable, deferred);
        const CopyResult result = copyOnce(c, ownMode, record);
        if (!c.sourceChanged && !c.gone)
            return result;
        if (attempt == kCopyAttempts) {
            if (c.gone)
                c.log(result.message());
            return result;
        }
        c.hand([job = m_job, index = item.index, n = c.copied, jobSpeed = m_jobSpeed.speed()] {
            job->applyChunk(index, -n, 0, jobSpeed);
        });
    }
}

CopyResult TransferRun::copyOnce(CopyState& c, unsigned ownMode, CopyRecord* record)
{
    if (const auto failed = openSource(c, ownMode))
        return *failed;
    if (const auto failed = openTarget(c))
        return *failed;
    if (const auto failed = copyContent(c))
        return *failed;
    return complete(c, record);
}

// Regular files only (a link to one is followed): a FIFO, device or socket is never opened for reading.
std::optional<CopyResult> TransferRun::openSource(CopyState& c, unsigned ownMode)
{
    const QByteArray sourcePath = pathBytes(c.paths.source);
    c.sourceInfo.st_mode = ownMode;
    if (!S_ISREG(ownMode) && ::stat(sourcePath.constData(), &c.sourceInfo) != 0)
        return c.fail(errnoText(errno));
    if (!S_ISREG(c.sourceInfo.st_mode))
        return c.fail(QStringLiteral("Not a regular file"));
    const SysResult opened =
        retrying([&] { return m_ops->open(sourcePath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0); });
    if (!opened.ok())
        return c.fail(errnoText(opened.error));
    c.source = static_cast<int>(opened.value);
    if (!m_ops->fstat(c.source, &c.sourceInfo).ok() || !S_ISREG(c.sourceInfo.st_mode))
        return c.fail(QStringLiteral("Not a regular file"));
    return std::nullopt;
}

// A new temporary file in the destination's folder, which is made again when it was removed meanwhile (a removed
// folder refuses new files with ENOENT, or EPERM for one without a name on some file systems).
std::optional<CopyResult> TransferRun::openTarget(CopyState& c)
{
    const QString& destPath = c.paths.destination;
    const QString folder = parentPath(destPath);
    FolderState state = FolderState::Failed;
    int error = 0;
    Sandbox::shared().accessLocalPath(destPath, [&](const SandboxAccessResult&) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            state = ensureFolder(folder, &error, &c.folder);
            if (state != FolderState::Ready)
                return;
            const SysResult fd = openTemporary(c);
            if (fd.ok()) {
                c.target = static_cast<int>(fd.value);
                return;
            }
            error = fd.error;
            if (const FolderState placed = placedState(c.folder); placed != FolderState::Failed) {
                if (placed != FolderState::Ready)
                    state = placed;
                return;
            }
        }
    });
    if (c.target >= 0)
        return std::nullopt;
    c.flush();
    m_ops->close(c.source);
    c.source = -1;
    return CopyResult::error(folderFailure(state, QStringLiteral("destFile is nil"), error));
}

// The chunks, the fastest way the files allow. The copy ends at the size the source had when it was opened,
// confirmed by one look at its attributes then (which the check and the test for a change reuse); a source that grew
// meanwhile is read on. A source whose size says nothing (0) is read until the end.
std::optional<CopyResult> TransferRun::copyContent(CopyState& c)
{
    c.start = Clock::now();
    TransferSpeed speed;
    speed.start(c.start);
    m_jobSpeed.start(c.start);
    qint64 expected = c.sourceInfo.st_size;
    ContentMover mover(*m_ops, c.source, c.target, expected, ContentMover::mayHoldHoles(c.sourceInfo));

    for (;;) {
        if (TransferPool::isStopping())
            return c.fail(errnoText(ECANCELED));
        const SysResult moved = mover.next();
        if (!moved.ok())
            return c.fail(errnoText(moved.error));
        const qint64 n = moved.value;
        if (n == 0)
            break;
        c.copied += n;

        const auto now = Clock::now();
        c.flush(); // the previous chunk
        c.update.hasChunk = true;
        c.update.chunk = n;
        c.update.speed = speed.add(n, now);
        c.update.jobSpeed = m_jobSpeed.add(n, now);

        if (expected > 0 && c.copied >= expected) {
            struct stat current {};
            if (!m_ops->fstat(c.source, &current).ok()) {
                expected = 0; // read on until the end
            } else if (current.st_size <= c.copied) {
                c.sourceAtEnd = current;
                c.endKnown = true;
                break;
            } else {
                expected = current.st_size;
            }
        }
    }
    return std::nullopt;
}

// Ends a fully written copy: on disk first when durable, checked, then under its name (its folder entry on disk too
// when durable).
CopyResult TransferRun::complete(CopyState& c, CopyRecord* record)
{
    if (c.durable) {
        const SysResult synced = retrying([&] { return m_ops->fsync(c.target); });
        if (!synced.ok())
            return c.fail(errnoText(synced.error));
    }
    struct stat& sourceNow = c.sourceAtEnd;
    struct stat written {};
    if (const SysResult r = c.endKnown ? SysResult::success(0) : m_ops->fstat(c.source, &sourceNow); !r.ok())
        return c.fail(errnoText(r.error));
    if (const SysResult r = m_ops->fstat(c.target, &written); !r.ok())
        return c.fail(errnoText(r.error));
    if (!FileStamp::of(sourceNow).unchangedSince(FileStamp::of(c.sourceInfo))) {
        c.sourceChanged = true;
        return c.fail(QStringLiteral("The source changed while it was copied"));
    }
    if (record)
        record->checked = checkCopy(c, sourceNow.st_size, written.st_size);
    if (record && !record->checked) {
        m_ops->close(c.target); // a copy that fails its check never takes the name
        c.target = -1;
        if (!c.tempPath.isEmpty())
            m_ops->unlinkAt(c.folder->fd, c.tempPath.constData());
        c.tempPath.clear();
    } else if (const auto failed = putInPlace(c)) {
        return *failed;
    }
    if (c.durable && (!record || record->checked)) {
        // The name is on disk with the folder that holds it.
        const SysResult dir =
            retrying([&] { return m_ops->openAt(c.folder->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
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
    if (record) {
        record->source = FileStamp::of(c.sourceInfo);
        record->written = {written.st_dev, written.st_ino};
        record->folder = c.folder;
    }
    return CopyResult::done();
}

// The job's check of the written temporary file against its source, on the sizes the copy read from its open files.
bool TransferRun::checkCopy(CopyState& c, qint64 sourceSize, qint64 copySize)
{
    const QString tempPath = QStringLiteral("/proc/self/fd/%1").arg(c.target);
    return validatePaths(c.paths.source, tempPath, c.paths.destination, m_state.validation, {sourceSize, copySize},
                         [&c](const QString& text) { c.log(text); });
}

// Gives the checked copy its name, in the folder held open, while that is still the folder at its place. A name that
// already holds the source itself or names what this run put in place is left alone; anything else there is replaced.
// The name is claimed before it is taken: of two copies side by side whose names meet, the one that finds the name
// taken finds the other's claim too.
std::optional<CopyResult> TransferRun::putInPlace(CopyState& c)
{
    const int folder = c.folder->fd;
    const char* name = c.name.constData();
    if (const auto moved = notInPlace(c))
        return moved;
    // A name refused for a folder that went just now: the copy goes again, into the folder made anew.
    const auto failure = [&](int error) {
        const std::optional<CopyResult> moved = error == ENOENT ? notInPlace(c) : std::nullopt;
        return moved ? *moved : c.fail(errnoText(error));
    };
    m_folders->names().claim(c.folder->relative, c.name);
    if (c.tempPath.isEmpty()) {
        // A file without a name: linked in where the name is free, else given a temporary name to replace by.
        const SysResult linked = m_ops->linkOpenFileAt(c.target, folder, name);
        if (linked.ok()) {
            const SysResult closed = m_ops->close(c.target);
            c.target = -1;
            if (!closed.ok()) {
                m_ops->unlinkAt(folder, name); // a new name: nothing was there before
                return c.fail(errnoText(closed.error));
            }
            return std::nullopt;
        }
        if (linked.error != EEXIST)
            return failure(linked.error);
        if (const auto refused = refusalAt(c))
            return c.fail(*refused);
        if (const SysResult named = nameTemporary(c); !named.ok())
            return c.fail(errnoText(named.error));
    }
    const SysResult closed = m_ops->close(c.target);
    c.target = -1; // closed either way
    if (!closed.ok())
        return c.fail(errnoText(closed.error));
    SysResult renamed = m_ops->renameAt(folder, c.tempPath.constData(), name, false);
    if (!renamed.ok() && (renamed.error == EINVAL || renamed.error == ENOSYS || renamed.error == EOPNOTSUPP)) {
        // No exclusive rename here (exFAT through FUSE): the look and the rename are one step for the job's copies.
        QMutexLocker lock(&m_folders->names().lockOf(c.folder->relative));
        struct stat there {};
        renamed = m_ops->lstatAt(folder, name, &there).ok() ? SysResult::failure(EEXIST) : renamed;
        if (renamed.error != EEXIST)
            renamed = m_ops->renameAt(folder, c.tempPath.constData(), name, true);
    }
    if (!renamed.ok() && renamed.error == EEXIST) {
        if (const auto refused = refusalAt(c))
            return c.fail(*refused);
        renamed = m_ops->renameAt(folder, c.tempPath.constData(), name, true);
    }
    if (!renamed.ok())
        return failure(renamed.error);
    c.tempPath.clear();
    return std::nullopt;
}

// The failure of a copy whose folder is not in place: one removed is made anew and the copy made again into it.
std::optional<CopyResult> TransferRun::notInPlace(CopyState& c)
{
    const FolderState state = placedState(c.folder);
    if (state == FolderState::Ready)
        return std::nullopt;
    if (state != FolderState::Failed)
        return c.fail(DestinationFolders::text(state));
    c.gone = true;
    return c.fail(errnoText(ENOENT), true);
}

// Why the entry the copy's name holds must not be replaced: it is the source itself, names what this run put in place,
// or the user may not write it.
std::optional<QString> TransferRun::refusalAt(CopyState& c)
{
    struct stat there {};
    if (!m_ops->lstatAt(c.folder->fd, c.name.constData(), &there).ok())
        return std::nullopt;
    const Identity present{there.st_dev, there.st_ino};
    if (present == Identity{c.sourceInfo.st_dev, c.sourceInfo.st_ino})
        return DestinationFolders::text(FolderState::IsSource);
    if (m_folders->names().namesEarlier(c.folder->relative, c.name, c.folder->fd, true))
        return DestinationFolders::text(FolderState::SameDestination);
    return replaceRefusal(c.folder->fd, c.name.constData(), there);
}

// A temporary name beside the destination for the copy's file without a name.
SysResult TransferRun::nameTemporary(CopyState& c)
{
    for (int attempt = 0; attempt < 32; ++attempt) {
        const QByteArray candidate = TemporaryFiles::nameFor(c.name);
        const SysResult linked = m_ops->linkOpenFileAt(c.target, c.folder->fd, candidate.constData());
        if (linked.ok())
            c.tempPath = candidate;
        if (linked.error != EEXIST)
            return linked;
    }
    return SysResult::failure(EEXIST);
}

TransferRun::FileStamp TransferRun::FileStamp::of(const struct stat& info)
{
    return {{info.st_dev, info.st_ino}, static_cast<qint64>(info.st_size), info.st_mtim, info.st_ctim, info.st_nlink};
}

bool TransferRun::FileStamp::unchangedSince(const FileStamp& before) const
{
    const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return id == before.id && size == before.size && same(modified, before.modified)
           && (same(changed, before.changed) || links < before.links);
}

// A file without a name in the destination's folder where the file system can make one (it never shows unfinished
// and goes with a crash), else a new file under a temporary name.
SysResult TransferRun::openTemporary(CopyState& c)
{
    const int folder = c.folder->fd;
    const SysResult anonymous =
        retrying([&] { return m_ops->openAt(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); });
    if (anonymous.ok() || (anonymous.error != EOPNOTSUPP && anonymous.error != EISDIR && anonymous.error != EINVAL))
        return anonymous;
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    for (int attempt = 0; attempt < 32; ++attempt) {
        const QByteArray candidate = TemporaryFiles::nameFor(c.name);
        const SysResult fd = retrying([&] { return m_ops->openAt(folder, candidate.constData(), flags, 0600); });
        if (fd.ok())
            c.tempPath = candidate;
        if (fd.error != EEXIST)
            return fd;
    }
    return SysResult::failure(EEXIST);
}

TransferRun::FolderState TransferRun::ensureFolder(const QString& path, int* error, DestinationFolders::Handle* folder)
{
    DestinationFolders::Entered entered = m_folders->enter(path);
    // A folder that cannot be made because the destination folder itself is not in place says so.
    if (entered.state == FolderState::Failed && entered.error == ENOENT && m_folders->root()) {
        if (const FolderState root = placedState(m_folders->root()); root != FolderState::Ready)
            entered.state = root;
    }
    if (entered.ok()) {
        if (folder)
            *folder = std::move(entered.folder);
        return FolderState::Ready;
    }
    if (entered.state == FolderState::Failed || entered.state == FolderState::NotAFolder) {
        Logger::warning(QStringLiteral("Could not create directory for url ") + fileUrlText(path));
        Logger::warning(entered.state == FolderState::NotAFolder ? DestinationFolders::text(entered.state)
                                                                 : errnoText(entered.error));
        if (error)
            *error = entered.error;
    } else if (entered.state == FolderState::Replaced) {
        Logger::warning(DestinationFolders::text(entered.state) + QStringLiteral(": ") + fileUrlText(path));
    }
    return entered.state;
}

TransferRun::FolderState TransferRun::placedState(const DestinationFolders::Handle& folder, int* error)
{
    QString level;
    switch (m_folders->placement(folder, &level)) {
    case DestinationFolders::Placement::InPlace:
        return FolderState::Ready;
    case DestinationFolders::Placement::Replaced:
        return FolderState::Replaced;
    case DestinationFolders::Placement::Removed:
        return FolderState::Removed;
    case DestinationFolders::Placement::Gone:
        break;
    }
    m_folders->forget(level);
    if (error)
        *error = ENOENT;
    return FolderState::Failed;
}

QString TransferRun::folderFailure(FolderState state, const QString& otherwise, int error)
{
    if (const QString text = DestinationFolders::text(state); !text.isEmpty())
        return text;
    return error != 0 ? errnoText(error) : otherwise;
}
