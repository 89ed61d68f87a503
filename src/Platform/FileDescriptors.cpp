/*
 * Carries out file operations through Linux system calls and hands back each outcome, errno
 * included, as a value. Most methods pass their arguments straight on and let fromReturn()
 * translate the answer. Creating a pipe, moving without replacing and measuring free space take
 * several calls, so there the order of steps and the moment errno is read matter. The class has no
 * fields, which lets the whole program share one instance.
 */
#include "Platform/FileDescriptors.h"

#include <QFile>
#include <QStorageInfo>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>

namespace {

// Must wrap the system call directly, since another library call in between could overwrite errno.
// Zero is a success, such as the end of a file in read().
SysResult fromReturn(qint64 value)
{
    return value < 0 ? SysResult::failure(errno) : SysResult::success(value);
}

// Which file system holds `path`. Through FUSE the kernel does not know: an exFAT volume on a block device (the
// mount's source) says so in its boot sector, where the caller may read it.
FileSystemKind fileSystemKindAt(const char* path)
{
    constexpr unsigned long kExfat = 0x2011bab0;
    constexpr unsigned long kFuse = 0x65735546;
    struct statfs info {};
    if (::statfs(path, &info) != 0)
        return FileSystemKind::Other;
    switch (static_cast<unsigned long>(info.f_type)) {
    case TMPFS_MAGIC:
        return FileSystemKind::Tmpfs;
    case EXT4_SUPER_MAGIC: // ext2 and ext3 share it
        return FileSystemKind::Ext4;
    case kExfat:
        return FileSystemKind::Exfat;
    case kFuse:
        break;
    default:
        return FileSystemKind::Other;
    }
    const QStorageInfo volume(QFile::decodeName(path));
    // "fuseblk" marks a FUSE mount backed by a block device. Other FUSE mounts have no boot sector
    // to look at.
    if (volume.fileSystemType() != "fuseblk")
        return FileSystemKind::Other;
    QFile device(QFile::decodeName(volume.device()));
    // Ordinary users often may not read the raw device; the answer is then Other, not an error.
    if (!device.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return FileSystemKind::Other;
    // The boot sector starts with a 3-byte jump, then an 8-byte name. Of bytes 0 to 10, mid(3)
    // keeps 3 to 10, compared with "EXFAT" padded by three spaces; a short read cannot match.
    return device.read(11).mid(3) == "EXFAT   " ? FileSystemKind::Exfat : FileSystemKind::Other;
}

} // namespace

SysResult PosixFileDescriptorOps::read(int fd, void* buffer, size_t count)
{
    return fromReturn(::read(fd, buffer, count));
}

SysResult PosixFileDescriptorOps::write(int fd, const void* buffer, size_t count)
{
    return fromReturn(::write(fd, buffer, count));
}

SysResult PosixFileDescriptorOps::copyFileRange(int in, int out, size_t count)
{
    // Null offsets make the kernel use and advance the offsets of both descriptors, so successive
    // calls continue where the last one ended.
    return fromReturn(::copy_file_range(in, nullptr, out, nullptr, count, 0));
}

bool PosixFileDescriptorOps::copiesInSmallSteps(int fd)
{
    struct statfs info {};
    return ::fstatfs(fd, &info) == 0 && info.f_type == EXT4_SUPER_MAGIC; // ext2 and ext3 share it
}

SysResult PosixFileDescriptorOps::openPipe(int fds[2], int size)
{
    // Kept in a local array so that fds stays untouched unless the call succeeds.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return SysResult::failure(errno);
    // The kernel answers with the capacity it really set, rounded up to a power of two of pages:
    // with 4 KiB pages, 100000 becomes 131072.
    int capacity = ::fcntl(ends[1], F_SETPIPE_SZ, size); // refused past the user's share of pipe memory
    if (capacity <= 0)
        capacity = ::fcntl(ends[1], F_GETPIPE_SZ);
    if (capacity <= 0) {
        // Saved first, because close() may change errno.
        const int error = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        return SysResult::failure(error);
    }
    fds[0] = ends[0];
    fds[1] = ends[1];
    return SysResult::success(capacity);
}

SysResult PosixFileDescriptorOps::splice(int in, int out, size_t count)
{
    return fromReturn(::splice(in, nullptr, out, nullptr, count, SPLICE_F_MOVE));
}

SysResult PosixFileDescriptorOps::fsync(int fd)
{
    return fromReturn(::fsync(fd));
}

SysResult PosixFileDescriptorOps::close(int fd)
{
    return fromReturn(::close(fd));
}

SysResult PosixFileDescriptorOps::fstat(int fd, struct stat* info)
{
    return fromReturn(::fstat(fd, info));
}

SysResult PosixFileDescriptorOps::seek(int fd, qint64 offset, int whence)
{
    return fromReturn(::lseek(fd, static_cast<off_t>(offset), whence));
}

SysResult PosixFileDescriptorOps::truncate(int fd, qint64 length)
{
    return fromReturn(::ftruncate(fd, static_cast<off_t>(length)));
}

SysResult PosixFileDescriptorOps::openAt(int folder, const char* name, int flags, mode_t mode)
{
    return fromReturn(::openat(folder, name, flags, mode));
}

SysResult PosixFileDescriptorOps::renameAt(int folder, const char* from, const char* to, bool replace)
{
    // RENAME_NOREPLACE makes the check and the rename one atomic step, leaving no gap in which
    // another program could create the name.
    return fromReturn(::renameat2(folder, from, folder, to, replace ? 0 : RENAME_NOREPLACE));
}

SysResult PosixFileDescriptorOps::linkOpenFileAt(int fd, int folder, const char* to)
{
    char from[40];
    // The /proc entry is a symbolic link to the open file. AT_SYMLINK_FOLLOW makes linkat() name
    // the file behind it instead of the link, so /proc has to be mounted.
    std::snprintf(from, sizeof from, "/proc/self/fd/%d", fd);
    return fromReturn(::linkat(AT_FDCWD, from, folder, to, AT_SYMLINK_FOLLOW));
}

SysResult PosixFileDescriptorOps::moveEntryAt(const char* from, int folder, const char* to, bool replace)
{
    if (replace)
        return fromReturn(::renameat(AT_FDCWD, from, folder, to));
    const SysResult moved = fromReturn(::renameat2(AT_FDCWD, from, folder, to, RENAME_NOREPLACE));
    // Only these three errors lead to the fallback; others, such as EEXIST or EXDEV, are final
    // answers.
    if (moved.ok() || (moved.error != EINVAL && moved.error != ENOSYS && moved.error != EOPNOTSUPP))
        return moved;
    // A file system without the exclusive rename: look first (a name made in between is replaced, as by mv).
    struct stat there {};
    // Links are not followed, so even a dangling link counts as taken. If the look itself fails,
    // the rename goes ahead and reports its own error.
    if (::fstatat(folder, to, &there, AT_SYMLINK_NOFOLLOW) == 0)
        return SysResult::failure(EEXIST);
    return fromReturn(::renameat(AT_FDCWD, from, folder, to));
}

SysResult PosixFileDescriptorOps::mayWriteAt(int folder, const char* name)
{
    // AT_EACCESS tests the effective user and group, the ones that count when the file is opened.
    return fromReturn(::faccessat(folder, name, W_OK, AT_EACCESS));
}

SysResult PosixFileDescriptorOps::lstatAt(int folder, const char* name, struct stat* info)
{
    return fromReturn(::fstatat(folder, name, info, AT_SYMLINK_NOFOLLOW));
}

SysResult PosixFileDescriptorOps::unlinkAt(int folder, const char* name)
{
    return fromReturn(::unlinkat(folder, name, 0));
}

SysResult PosixFileDescriptorOps::freeSpace(const char* path, FreeSpace* out)
{
    struct statvfs info {};
    if (::statvfs(path, &info) != 0)
        return SysResult::failure(errno);
    // f_bavail counts in units of f_frsize: 1000 free blocks of 4096 are 4096000 bytes. f_bsize
    // stands in when f_frsize is 0, and blockSize never drops below 1, so callers can divide by
    // it.
    const auto block = static_cast<qint64>(info.f_frsize ? info.f_frsize : info.f_bsize);
    out->bytes = static_cast<qint64>(info.f_bavail) * block;
    out->blockSize = block > 0 ? block : 1;
    out->entries = info.f_files > 0 ? static_cast<qint64>(info.f_favail) : -1; // 0: the file system does not count
    out->kind = fileSystemKindAt(path);
    return SysResult::success(0);
}

std::shared_ptr<FileDescriptorOps> posixFileDescriptorOps()
{
    // Initialized once, even when several threads ask first at the same time.
    static const auto ops = std::make_shared<PosixFileDescriptorOps>();
    return ops;
}

QString errnoText(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}
