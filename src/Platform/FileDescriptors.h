#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <QtGlobal>

#include <cerrno>
#include <memory>

// What a volume has free for the caller: bytes (f_bavail * f_frsize), the size of the blocks a file takes there
// (f_frsize), and the files and folders it can still hold (f_favail; -1 where the file system does not count them).
struct FreeSpace {
    qint64 bytes = 0;
    qint64 blockSize = 1;
    qint64 entries = -1;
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

    virtual SysResult open(const char* path, int flags, mode_t mode) = 0;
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
    virtual SysResult rename(const char* from, const char* to) = 0;
    // rename() that fails with EEXIST when something is at `to`; EINVAL, ENOSYS or EOPNOTSUPP where the file system
    // cannot do that.
    virtual SysResult renameNoReplace(const char* from, const char* to) = 0;
    // Gives the open file `fd` (one made without a name) the name `to`; EEXIST when something is there.
    virtual SysResult linkOpenFile(int fd, const char* to) = 0;
    // Moves the entry at `from` (a file, a link or a folder with all it holds) to `to` on the same file system in one
    // step. Without `replace`, EEXIST when something is at `to`; with it, a file there is replaced. EXDEV when the two
    // lie on different file systems.
    virtual SysResult moveEntry(const char* from, const char* to, bool replace) = 0;
    // 0 when the caller may write the file at `path` (a link is followed), else EACCES, EPERM or EROFS.
    virtual SysResult mayWrite(const char* path) = 0;
    // Moves the offset of `fd` (lseek): SEEK_DATA and SEEK_HOLE find a sparse file's data and holes.
    virtual SysResult seek(int fd, qint64 offset, int whence) = 0;
    // Sets the length of the open file `fd`; a file made longer ends in a hole.
    virtual SysResult truncate(int fd, qint64 length) = 0;
    // The attributes of the entry at `path` itself (a link is not followed).
    virtual SysResult lstat(const char* path, struct stat* info) = 0;
    virtual SysResult unlink(const char* path) = 0;
    // What the volume holding `path` has free for the caller.
    virtual SysResult freeSpace(const char* path, FreeSpace* out) = 0;
};

// The real calls.
class PosixFileDescriptorOps : public FileDescriptorOps {
public:
    SysResult open(const char* path, int flags, mode_t mode) override;
    SysResult read(int fd, void* buffer, size_t count) override;
    SysResult write(int fd, const void* buffer, size_t count) override;
    SysResult copyFileRange(int in, int out, size_t count) override;
    bool copiesInSmallSteps(int fd) override;
    SysResult openPipe(int fds[2], int size) override;
    SysResult splice(int in, int out, size_t count) override;
    SysResult fsync(int fd) override;
    SysResult close(int fd) override;
    SysResult fstat(int fd, struct stat* info) override;
    SysResult rename(const char* from, const char* to) override;
    SysResult renameNoReplace(const char* from, const char* to) override;
    SysResult lstat(const char* path, struct stat* info) override;
    SysResult linkOpenFile(int fd, const char* to) override;
    SysResult moveEntry(const char* from, const char* to, bool replace) override;
    SysResult mayWrite(const char* path) override;
    SysResult seek(int fd, qint64 offset, int whence) override;
    SysResult truncate(int fd, qint64 length) override;
    SysResult unlink(const char* path) override;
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
