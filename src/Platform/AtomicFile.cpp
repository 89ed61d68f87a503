#include "Platform/AtomicFile.h"

#include "Platform/FileDescriptors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name beside `target` for the new file before it takes the target's place; it says which process made it.
QByteArray temporaryName(const QByteArray& target)
{
    static std::atomic<int> counter{0};
    return target + '.' + QByteArray::number(::getpid()) + '-' + QByteArray::number(++counter) + ".tmp";
}

// Removes the temporaries of `target` (named by temporaryName()) whose writer no longer runs.
void removeLeftoverTemporaries(FileDescriptorOps& ops, const QByteArray& target)
{
    const QFileInfo info(QFile::decodeName(target));
    static const QRegularExpression tail(QStringLiteral("^\\.(\\d+)-\\d+\\.tmp$"));
    const QStringList names =
        info.dir().entryList({info.fileName() + QStringLiteral(".*.tmp")}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = tail.match(name.mid(info.fileName().size()));
        if (!match.hasMatch())
            continue;
        bool number = false;
        const qint64 pid = match.captured(1).toLongLong(&number);
        if (!number || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == ::getpid())
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue; // its writer may still run
        ops.unlink(QFile::encodeName(info.dir().filePath(name)).constData());
    }
}

bool writeAll(FileDescriptorOps& ops, int fd, const QByteArray& data, int* failure)
{
    const char* at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const SysResult r = retrying([&] { return ops.write(fd, at, static_cast<size_t>(left)); });
        if (!r.ok() || r.value == 0) {
            *failure = r.ok() ? EIO : r.error;
            return false;
        }
        at += r.value;
        left -= r.value;
    }
    return true;
}

// A new file has its name in the folder once the folder itself is on the disk too. A failure here changes nothing
// already done.
void flushFolder(FileDescriptorOps& ops, const QByteArray& folder)
{
    const SysResult fd = retrying([&] { return ops.open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
    if (!fd.ok())
        return;
    ops.fsync(int(fd.value));
    ops.close(int(fd.value));
}

// Copies every byte from the current offset of `in` to that of `out`: inside the kernel, which lets file systems that
// clone share the blocks, else through a buffer. 0 or the errno value.
int copyAll(FileDescriptorOps& ops, int in, int out)
{
    constexpr size_t kStep = 1 << 20;
    bool first = true;
    for (;;) {
        const SysResult r = retrying([&] { return ops.copyFileRange(in, out, kStep); });
        if (r.ok() && r.value == 0)
            return 0;
        if (r.ok()) {
            first = false;
            continue;
        }
        // Refused before a byte moved (across file systems, or where the kernel or file system cannot): a buffer.
        if (first && (r.error == EXDEV || r.error == EINVAL || r.error == EOPNOTSUPP || r.error == ENOSYS))
            break;
        return r.error;
    }
    char buffer[65536];
    for (;;) {
        const SysResult r = retrying([&] { return ops.read(in, buffer, sizeof buffer); });
        if (!r.ok())
            return r.error;
        if (r.value == 0)
            return 0;
        int failure = 0;
        if (!writeAll(ops, out, QByteArray::fromRawData(buffer, r.value), &failure))
            return failure;
    }
}

enum class Placement {
    Replace, // over the file at the target, in one step
    Beside,  // under the target's name where nothing has it, never in the place of something there
};

// Makes a new file in the folder of `target`, written by `fill` (0 or the errno value) and flushed to the disk, and
// only then puts it at `target` as `placement` says, so that a reader never finds a part of it there. A temporary
// name it needs on the way is one of `temporaries` (temporaryName()). On failure nothing it made is left and `failure`
// holds the errno value; `mode`: the new file's permission bits, where they are not the umask's.
bool placeWholeFile(FileDescriptorOps& ops, const QByteArray& temporaries, const QByteArray& target,
                    std::optional<mode_t> mode, const std::function<int(int fd)>& fill, Placement placement,
                    int* failure, FileIdentity* written)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    QByteArray named; // the temporary's name once it has one
    int fd = -1;
    const auto failed = [&](int errorNumber) {
        if (fd >= 0)
            ops.close(fd);
        if (!named.isEmpty())
            ops.unlink(named.constData());
        *failure = errorNumber;
        return false;
    };

    // A file without a name until it is whole, so that a writer that dies leaves nothing behind; a named temporary
    // where the file system cannot make one.
    SysResult opened = retrying([&] { return ops.open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); });
    const bool unnamed = opened.ok();
    if (!opened.ok() && (opened.error == EOPNOTSUPP || opened.error == EISDIR || opened.error == EINVAL)) {
        named = temporaryName(temporaries);
        opened = retrying(
            [&] { return ops.open(named.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666); });
        if (!opened.ok()) {
            named.clear();
            return failed(opened.error);
        }
    } else if (!opened.ok()) {
        return failed(opened.error);
    }
    fd = int(opened.value);
    if (mode)
        ::fchmod(fd, *mode);
    if (const int filled = fill(fd); filled != 0)
        return failed(filled);
    // The bytes are on the disk before the file takes its place: a failed flush puts nothing there.
    if (const SysResult synced = retrying([&] { return ops.fsync(fd); }); !synced.ok())
        return failed(synced.error);
    struct stat info {};
    if (const SysResult stated = ops.fstat(fd, &info); !stated.ok())
        return failed(stated.error);
    if (unnamed) {
        // Beside: the file's own name at once, which fails rather than take the place of what has it.
        for (int attempt = 0; named.isEmpty(); ++attempt) {
            const QByteArray name = placement == Placement::Beside ? target : temporaryName(temporaries);
            const SysResult linked = ops.linkOpenFile(fd, name.constData());
            if (linked.ok())
                named = name;
            else if (linked.error != EEXIST || placement == Placement::Beside || attempt == 8)
                return failed(linked.error);
        }
    }
    // Some file systems report a failed write only here.
    const SysResult closed = ops.close(fd);
    fd = -1;
    if (!closed.ok() && closed.error != EINTR)
        return failed(closed.error);
    if (named != target) {
        SysResult renamed = placement == Placement::Replace
                                ? ops.rename(named.constData(), target.constData())
                                : ops.renameNoReplace(named.constData(), target.constData());
        if (!renamed.ok() && placement == Placement::Beside
            && (renamed.error == EINVAL || renamed.error == ENOSYS || renamed.error == EOPNOTSUPP)) {
            // The file system cannot rename without replacing: the name is checked first.
            struct stat there {};
            renamed = ops.lstat(target.constData(), &there).ok() ? SysResult::failure(EEXIST)
                                                                 : ops.rename(named.constData(), target.constData());
        }
        if (!renamed.ok())
            return failed(renamed.error);
    }
    named.clear();
    flushFolder(ops, folder);
    if (written)
        *written = FileIdentity::of(info);
    return true;
}

} // namespace

FileIdentity FileIdentity::of(const struct stat& info)
{
    return FileIdentity{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino),
                        static_cast<qint64>(info.st_size),
                        static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

QString resolvedTarget(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; info.isSymLink() && depth < 40; ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

QString userName(uid_t uid)
{
    const passwd* user = ::getpwuid(uid);
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid);
}

bool makeFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent == clean || !makeFolder(parent))
        return false;
    if (::mkdir(QFile::encodeName(clean).constData(), 0777) != 0 && errno != EEXIST)
        return false;
    return QFileInfo(clean).isDir();
}

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity::of(info);
}

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    return writeFileAtomically(*posixFileDescriptorOps(), path, data, error);
}

bool writeFileAtomically(FileDescriptorOps& ops, const QString& path, const QByteArray& data, QString* error,
                         FileIdentity* written)
{
    const QByteArray target = QFile::encodeName(resolvedTarget(path));
    removeLeftoverTemporaries(ops, target);
    // The new file keeps the old one's permission bits.
    std::optional<mode_t> mode;
    if (struct stat old{}; ::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;
    int failure = 0;
    const bool placed = placeWholeFile(
        ops, target, target, mode, [&](int fd) { return writeAll(ops, fd, data, &failure) ? 0 : failure; },
        Placement::Replace, &failure, written);
    if (!placed && error)
        *error = errnoText(failure);
    return placed;
}

bool copyFileBeside(FileDescriptorOps& ops, const QString& from, const QString& to, QString* error)
{
    const QByteArray source = QFile::encodeName(from);
    int failure = 0;
    const auto failed = [&](int errorNumber) {
        if (error)
            *error = errnoText(errorNumber);
        return false;
    };
    const SysResult opened =
        retrying([&] { return ops.open(source.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0); });
    if (!opened.ok())
        return failed(opened.error);
    const int in = int(opened.value);
    struct stat info {};
    if (const SysResult stated = ops.fstat(in, &info); !stated.ok() || !S_ISREG(info.st_mode)) {
        ops.close(in);
        return failed(stated.ok() ? EINVAL : stated.error);
    }
    const bool placed = placeWholeFile(
        ops, source, QFile::encodeName(to), info.st_mode & 07777, [&](int out) { return copyAll(ops, in, out); },
        Placement::Beside, &failure, nullptr);
    ops.close(in);
    return placed || failed(failure);
}
