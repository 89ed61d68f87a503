#include "Platform/AtomicFile.h"

#include "Platform/FileDescriptors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <limits>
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

void giveToFolderOwner(int fd, const QString& folder)
{
    struct stat owner {};
    if (::stat(QFile::encodeName(folder).constData(), &owner) != 0 || owner.st_uid == ::geteuid())
        return;
    // Refused unless run as root: the file then stays the program's user's, as any file it makes.
    [[maybe_unused]] const int changed = ::fchown(fd, owner.st_uid, owner.st_gid);
}

void giveToFolderOwner(const QString& path)
{
    struct stat owner {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &owner) != 0
        || owner.st_uid == ::geteuid())
        return;
    [[maybe_unused]] const int changed = ::lchown(name.constData(), owner.st_uid, owner.st_gid);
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
    giveToFolderOwner(clean);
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
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    int failure = 0;
    QByteArray named; // the temporary's name once it has one
    int fd = -1;
    removeLeftoverTemporaries(ops, target);
    const auto failed = [&](int errorNumber) {
        if (fd >= 0)
            ops.close(fd);
        if (!named.isEmpty())
            ops.unlink(named.constData());
        if (error)
            *error = errnoText(errorNumber);
        return false;
    };

    // A file without a name until it is whole, so that a writer that dies leaves nothing behind; a named temporary
    // where the file system cannot make one.
    SysResult opened = retrying([&] { return ops.open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); });
    if (!opened.ok() && (opened.error == EOPNOTSUPP || opened.error == EISDIR || opened.error == EINVAL)) {
        named = temporaryName(target);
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
    giveToFolderOwner(fd, QFile::decodeName(folder));

    struct stat old {};
    if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    if (!writeAll(ops, fd, data, &failure))
        return failed(failure);
    // The bytes are on the disk before the file takes the old one's place: a failed flush replaces nothing.
    if (const SysResult synced = retrying([&] { return ops.fsync(fd); }); !synced.ok())
        return failed(synced.error);
    struct stat info {};
    if (const SysResult stated = ops.fstat(fd, &info); !stated.ok())
        return failed(stated.error);
    if (named.isEmpty()) {
        for (int attempt = 0; named.isEmpty(); ++attempt) {
            const QByteArray name = temporaryName(target);
            const SysResult linked = ops.linkOpenFile(fd, name.constData());
            if (linked.ok())
                named = name;
            else if (linked.error != EEXIST || attempt == 8)
                return failed(linked.error);
        }
    }
    // Some file systems report a failed write only here.
    const SysResult closed = ops.close(fd);
    fd = -1;
    if (!closed.ok() && closed.error != EINTR)
        return failed(closed.error);
    if (const SysResult renamed = ops.rename(named.constData(), target.constData()); !renamed.ok())
        return failed(renamed.error);
    named.clear();
    flushFolder(ops, folder);
    if (written)
        *written = FileIdentity::of(info);
    return true;
}
