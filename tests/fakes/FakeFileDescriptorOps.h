#pragma once

#include "Platform/FileDescriptors.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <unistd.h>

// The real file calls with failures injected on request: interruptions before every call, short writes, a read or
// write that fails once a byte count is reached, a failing close of written files, a chosen free space, names that
// meet regardless of case (as on a case-insensitive volume), and hooks at controlled points.
class FakeFileDescriptorOps : public PosixFileDescriptorOps {
public:
    SysResult openAt(int folder, const char* name, int flags, mode_t mode) override
    {
        if (interruptNext())
            return SysResult::failure(EINTR);
        const QByteArray path = where(folder, name);
        if (onOpen)
            onOpen(path);
        const auto injected = openErrors.constFind(path);
        if (injected != openErrors.constEnd())
            return SysResult::failure(*injected);
        const SysResult r = PosixFileDescriptorOps::openAt(folder, name, flags, mode);
        if (r.ok() && (flags & O_ACCMODE) == O_WRONLY)
            writtenFds.insert(int(r.value));
        return r;
    }
    SysResult close(int fd) override
    {
        const SysResult r = PosixFileDescriptorOps::close(fd);
        pipeInputs.remove(fd);
        if (writtenFds.remove(fd) && closeWrittenErrno)
            return SysResult::failure(closeWrittenErrno);
        return r;
    }
    SysResult renameAt(int folder, const char* from, const char* to, bool replace) override
    {
        return renamed(PosixFileDescriptorOps::renameAt(folder, from, folded(folder, to), replace), where(folder, to));
    }
    SysResult linkOpenFileAt(int fd, int folder, const char* to) override
    {
        return renamed(PosixFileDescriptorOps::linkOpenFileAt(fd, folder, folded(folder, to)), where(folder, to));
    }
    SysResult moveEntryAt(const char* from, int folder, const char* to, bool replace) override
    {
        ++moveCalls;
        if (moveErrno)
            return SysResult::failure(moveErrno);
        return renamed(PosixFileDescriptorOps::moveEntryAt(from, folder, folded(folder, to), replace),
                       where(folder, to));
    }
    SysResult mayWriteAt(int folder, const char* name) override
    {
        if (notWritable.contains(where(folder, name)))
            return SysResult::failure(EACCES);
        return PosixFileDescriptorOps::mayWriteAt(folder, name);
    }
    SysResult lstatAt(int folder, const char* name, struct stat* info) override
    {
        return PosixFileDescriptorOps::lstatAt(folder, folded(folder, name), info);
    }
    SysResult read(int fd, void* buffer, size_t count) override
    {
        if (interruptNext())
            return SysResult::failure(EINTR);
        if (readFailAfter >= 0 && bytesRead >= readFailAfter)
            return SysResult::failure(readErrno);
        if (readFailAfter >= 0)
            count = std::min<size_t>(count, static_cast<size_t>(readFailAfter - bytesRead));
        largestReadAsked = std::max(largestReadAsked, count);
        const SysResult r = PosixFileDescriptorOps::read(fd, buffer, count);
        if (r.ok()) {
            bytesRead += r.value;
            readCounts.append(r.value);
            if (afterRead)
                afterRead(r.value);
        }
        return r;
    }
    SysResult write(int fd, const void* buffer, size_t count) override
    {
        if (interruptNext())
            return SysResult::failure(EINTR);
        if (writeFailAfter >= 0 && bytesWritten >= writeFailAfter)
            return SysResult::failure(writeErrno);
        if (maxWrite > 0)
            count = std::min(count, maxWrite);
        if (writeFailAfter >= 0)
            count = std::min<size_t>(count, static_cast<size_t>(writeFailAfter - bytesWritten));
        const SysResult r = PosixFileDescriptorOps::write(fd, buffer, count);
        if (r.ok()) {
            bytesWritten += r.value;
            ++writeCalls;
        }
        return r;
    }
    SysResult copyFileRange(int in, int out, size_t count) override
    {
        if (!kernelCopy)
            return SysResult::failure(ENOSYS);
        return PosixFileDescriptorOps::copyFileRange(in, out, count);
    }
    bool copiesInSmallSteps(int fd) override
    {
        return smallSteps.value_or(PosixFileDescriptorOps::copiesInSmallSteps(fd));
    }
    SysResult openPipe(int fds[2], int size) override
    {
        if (!kernelCopy)
            return SysResult::failure(ENOSYS);
        const SysResult r = PosixFileDescriptorOps::openPipe(fds, size);
        if (r.ok())
            pipeInputs.insert(fds[1]);
        return r;
    }
    SysResult splice(int in, int out, size_t count) override
    {
        if (interruptNext())
            return SysResult::failure(EINTR);
        const bool intoPipe = pipeInputs.contains(out);
        if (spliceOutErrno && !intoPipe)
            return SysResult::failure(spliceOutErrno);
        if (spliceInErrno && intoPipe)
            return SysResult::failure(spliceInErrno);
        if (maxWrite > 0 && !intoPipe)
            count = std::min(count, maxWrite);
        const SysResult r = PosixFileDescriptorOps::splice(in, out, count);
        if (r.ok())
            (intoPipe ? splicedIn : splicedOut).append(r.value);
        return r;
    }
    SysResult fsync(int fd) override
    {
        ++fsyncCalls;
        if (fsyncErrno)
            return SysResult::failure(fsyncErrno);
        return PosixFileDescriptorOps::fsync(fd);
    }
    SysResult freeSpace(const char* path, FreeSpace* out) override
    {
        ++spaceQueries;
        if (spaceErrno)
            return SysResult::failure(spaceErrno);
        if (available) {
            *out = FreeSpace{*available, 1, -1}; // counted in bytes, with no count of files
            return SysResult::success(0);
        }
        return PosixFileDescriptorOps::freeSpace(path, out);
    }

    // Every open, read, write and splice is first interrupted once.
    bool interrupt = false;
    // The kernel's copy and splicing are off unless a test asks for them, so reads and writes go through the
    // injections.
    bool kernelCopy = false;
    std::optional<bool> smallSteps; // what copiesInSmallSteps() answers, when set
    int spliceInErrno = 0;          // a splice into a pipe fails with this
    int spliceOutErrno = 0;         // a splice out of a pipe fails with this
    size_t maxWrite = 0;            // caps every write and splice out of a pipe; 0: no limit
    qint64 readFailAfter = -1;
    int readErrno = EIO;
    qint64 writeFailAfter = -1;
    int writeErrno = ENOSPC;
    int fsyncErrno = 0;
    int spaceErrno = 0;
    std::optional<qint64> available; // free bytes, in blocks of one byte and with no count of files
    QHash<QByteArray, int> openErrors;
    std::function<void(const QByteArray&)> onOpen; // called before each open
    std::function<void(qint64)> afterRead;         // called after each read that succeeded, with its count
    // Called after each rename or link that gave a file a name, with that name.
    std::function<void(const QByteArray&)> afterRename;
    int closeWrittenErrno = 0; // a close of a file opened for writing fails with this (the descriptor is closed)
    bool foldCase = false;     // names given to rename, link and lstat meet an entry spelled otherwise in case
    // A move by renaming fails with this: by default the two sides are on different file systems, so a move goes the
    // copy way that most tests look at; 0 lets moves rename.
    int moveErrno = EXDEV;
    QSet<QByteArray> notWritable; // files the caller may not write (as for another user's file, also when root)

    qint64 bytesRead = 0;
    qint64 bytesWritten = 0;
    int writeCalls = 0;
    int fsyncCalls = 0;
    int moveCalls = 0;
    int spaceQueries = 0;
    int interruptions = 0;
    QList<qint64> readCounts;
    size_t largestReadAsked = 0; // the most bytes a read asked for
    QList<qint64> splicedIn;     // the counts of the splices into a pipe and out of it that succeeded
    QList<qint64> splicedOut;

private:
    // The path a name in an open folder has (the folder's own path as the system gives it).
    static QByteArray where(int folder, const char* name)
    {
        if (folder == AT_FDCWD)
            return QByteArray(name);
        char link[40];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
        QByteArray path(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(link, path.data(), static_cast<size_t>(path.size()));
        path.truncate(n < 0 ? 0 : n);
        return path + '/' + name;
    }
    const char* folded(int folder, const char* name)
    {
        if (!foldCase)
            return name;
        // An entry of the folder spelled otherwise only in case takes the name, under its own spelling.
        m_folded = QByteArray(name);
        const QByteArray path = where(folder, name);
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray listed = path.left(slash + 1);
        const QString leaf = QString::fromUtf8(path.mid(slash + 1));
        if (DIR* listing = ::opendir(listed.isEmpty() ? "." : listed.constData())) {
            while (const dirent* entry = ::readdir(listing)) {
                if (QString::fromUtf8(entry->d_name).compare(leaf, Qt::CaseInsensitive) == 0) {
                    m_folded = m_folded.left(m_folded.lastIndexOf('/') + 1) + entry->d_name;
                    break;
                }
            }
            ::closedir(listing);
        }
        return m_folded.constData();
    }
    SysResult renamed(SysResult r, const QByteArray& to)
    {
        if (r.ok() && afterRename)
            afterRename(to);
        return r;
    }
    bool interruptNext()
    {
        if (!interrupt)
            return false;
        m_toggle = !m_toggle;
        if (m_toggle)
            ++interruptions;
        return m_toggle;
    }
    bool m_toggle = false;
    QSet<int> writtenFds;
    QSet<int> pipeInputs;
    QByteArray m_folded;
};
