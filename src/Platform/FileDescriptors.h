#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <memory>

// The file systems whose folders take room in ways of their own: tmpfs (an inode and no block), ext2, ext3 and ext4
// (blocks of entries) and exFAT (clusters of entry sets), in the kernel or through FUSE; every other one is Other.
enum class FileSystemKind { Other, Tmpfs, Ext4, Exfat };

// What a volume has free for the caller: bytes (f_bavail * f_frsize), the size of the blocks a file takes there
// (f_frsize), the files and folders it can still hold (f_favail; -1 where the file system does not count them), and
// which file system it is.
struct FreeSpace {
    qint64 bytes = 0;
    qint64 blockSize = 1;
    qint64 entries = -1;
    FileSystemKind kind = FileSystemKind::Other;
};

// The outcome of one system call: its count (or descriptor) and 0, or -1 and the errno value.
struct SysResult {
    qint64 value = -1;
    int error = 0;

    bool ok() const { return error == 0; }
    static SysResult success(qint64 value) { return {value, 0}; }
    static SysResult failure(int error) { return {-1, error}; }
};

// The file calls the transfer engine makes, one system call each (openPipe: the pipe, then its size), with no retry:
// an interrupted call answers EINTR and the caller decides. Tests put a double in its place to inject interruptions,
// short writes and errors.
class FileDescriptorOps {
public:
    virtual ~FileDescriptorOps() = default;

    virtual SysResult read(int fd, void* buffer, size_t count) = 0;
    virtual SysResult write(int fd, const void* buffer, size_t count) = 0;
    // Copies up to `count` bytes from the current offset of `in` to that of `out` inside the kernel.
    virtual SysResult copyFileRange(int in, int out, size_t count) = 0;
    // Whether copyFileRange() onto the open file `fd` only moves bytes through the kernel's own pipe of 64 KiB, with
    // no copy or clone of its file system's own (ext2, ext3, ext4). A larger pipe moves them faster there.
    virtual bool copiesInSmallSteps(int fd) = 0;
    // A pipe for splice() (read end first, both closed on exec), its capacity raised towards `size` as far as the
    // system allows. Answers the capacity.
    virtual SysResult openPipe(int fds[2], int size) = 0;
    // Moves up to `count` bytes between the current offset of a file and a pipe, either way, inside the kernel.
    virtual SysResult splice(int in, int out, size_t count) = 0;
    virtual SysResult fsync(int fd) = 0;
    virtual SysResult close(int fd) = 0;
    virtual SysResult fstat(int fd, struct stat* info) = 0;
    // Moves the offset of `fd` (lseek): SEEK_DATA and SEEK_HOLE find a sparse file's data and holes.
    virtual SysResult seek(int fd, qint64 offset, int whence) = 0;
    // Sets the length of the open file `fd`; a file made longer ends in a hole.
    virtual SysResult truncate(int fd, qint64 length) = 0;

    // The calls that name an entry name it in an open folder `folder` (openat(), renameat2(), linkat(), fstatat(),
    // unlinkat()): an entry of a folder the caller holds open is never looked up again along the path that led there,
    // which a link put in meanwhile could turn elsewhere. AT_FDCWD takes `name` as a path.
    virtual SysResult openAt(int folder, const char* name, int flags, mode_t mode) = 0;
    // Renames `from` to `to` in the folder. Without `replace`, EEXIST when something is at `to` (EINVAL, ENOSYS or
    // EOPNOTSUPP where the file system cannot tell).
    virtual SysResult renameAt(int folder, const char* from, const char* to, bool replace) = 0;
    // Gives the open file `fd` (one made without a name) the name `to` in the folder; EEXIST when something is there.
    virtual SysResult linkOpenFileAt(int fd, int folder, const char* to) = 0;
    // Moves the entry at the path `from` (a file, a link or a folder with all it holds) to `to` in the folder on the
    // same file system in one step. Without `replace`, EEXIST when something is at `to`; with it, a file there is
    // replaced. EXDEV when the two lie on different file systems.
    virtual SysResult moveEntryAt(const char* from, int folder, const char* to, bool replace) = 0;
    // 0 when the caller may write the file `name` (a link is followed), else EACCES, EPERM or EROFS.
    virtual SysResult mayWriteAt(int folder, const char* name) = 0;
    // The attributes of the entry itself (a link is not followed).
    virtual SysResult lstatAt(int folder, const char* name, struct stat* info) = 0;
    virtual SysResult unlinkAt(int folder, const char* name) = 0;

    // The same by path.
    SysResult open(const char* path, int flags, mode_t mode) { return openAt(AT_FDCWD, path, flags, mode); }
    SysResult rename(const char* from, const char* to) { return renameAt(AT_FDCWD, from, to, true); }
    SysResult renameNoReplace(const char* from, const char* to) { return renameAt(AT_FDCWD, from, to, false); }
    SysResult linkOpenFile(int fd, const char* to) { return linkOpenFileAt(fd, AT_FDCWD, to); }
    SysResult moveEntry(const char* from, const char* to, bool replace)
    {
        return moveEntryAt(from, AT_FDCWD, to, replace);
    }
    SysResult mayWrite(const char* path) { return mayWriteAt(AT_FDCWD, path); }
    SysResult lstat(const char* path, struct stat* info) { return lstatAt(AT_FDCWD, path, info); }
    SysResult unlink(const char* path) { return unlinkAt(AT_FDCWD, path); }
    // What the volume holding `path` has free for the caller.
    virtual SysResult freeSpace(const char* path, FreeSpace* out) = 0;
};

// The real calls.
class PosixFileDescriptorOps : public FileDescriptorOps {
public:
    SysResult read(int fd, void* buffer, size_t count) override;
    SysResult write(int fd, const void* buffer, size_t count) override;
    SysResult copyFileRange(int in, int out, size_t count) override;
    bool copiesInSmallSteps(int fd) override;
    SysResult openPipe(int fds[2], int size) override;
    SysResult splice(int in, int out, size_t count) override;
    SysResult fsync(int fd) override;
    SysResult close(int fd) override;
    SysResult fstat(int fd, struct stat* info) override;
    SysResult seek(int fd, qint64 offset, int whence) override;
    SysResult truncate(int fd, qint64 length) override;
    SysResult openAt(int folder, const char* name, int flags, mode_t mode) override;
    SysResult renameAt(int folder, const char* from, const char* to, bool replace) override;
    SysResult linkOpenFileAt(int fd, int folder, const char* to) override;
    SysResult moveEntryAt(const char* from, int folder, const char* to, bool replace) override;
    SysResult mayWriteAt(int folder, const char* name) override;
    SysResult lstatAt(int folder, const char* name, struct stat* info) override;
    SysResult unlinkAt(int folder, const char* name) override;
    SysResult freeSpace(const char* path, FreeSpace* out) override;
};

// Repeats a call that was interrupted (EINTR).
template <typename F>
SysResult retrying(F&& call)
{
    for (;;) {
        const SysResult r = call();
        if (r.error != EINTR)
            return r;
    }
}

// The shared real implementation.
std::shared_ptr<FileDescriptorOps> posixFileDescriptorOps();

// The platform's description of an errno value ("No space left on device"), safe from any thread.
QString errnoText(int error);
