#pragma once

#include "Platform/FileDescriptors.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <cerrno>
#include <functional>
#include <optional>

// The real file calls with failures injected on request: interruptions before every call, short writes, a read or
// write that fails once a byte count is reached, and a chosen free space.
class FakeFileDescriptorOps : public PosixFileDescriptorOps {
public:
    SysResult open(const char* path, int flags, mode_t mode) override
    {
        if (interruptNext())
            return SysResult::failure(EINTR);
        if (onOpen)
            onOpen(QByteArray(path));
        const auto injected = openErrors.constFind(QByteArray(path));
        if (injected != openErrors.constEnd())
            return SysResult::failure(*injected);
        return PosixFileDescriptorOps::open(path, flags, mode);
    }
    SysResult read(int fd, void* buffer, size_t count) override
    {
        if (interruptNext())
            return SysResult::failure(EINTR);
        if (readFailAfter >= 0 && bytesRead >= readFailAfter)
            return SysResult::failure(readErrno);
        if (readFailAfter >= 0)
            count = std::min<size_t>(count, static_cast<size_t>(readFailAfter - bytesRead));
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
    SysResult fsync(int fd) override
    {
        ++fsyncCalls;
        if (fsyncErrno)
            return SysResult::failure(fsyncErrno);
        return PosixFileDescriptorOps::fsync(fd);
    }
    SysResult availableSpace(const char* path) override
    {
        ++spaceQueries;
        if (spaceErrno)
            return SysResult::failure(spaceErrno);
        if (available)
            return SysResult::success(*available);
        return PosixFileDescriptorOps::availableSpace(path);
    }

    // Every open, read and write is first interrupted once.
    bool interrupt = false;
    // The chunk kernel is off unless a test asks for it, so reads and writes go through the injections.
    bool kernelCopy = false;
    size_t maxWrite = 0; // 0: no limit
    qint64 readFailAfter = -1;
    int readErrno = EIO;
    qint64 writeFailAfter = -1;
    int writeErrno = ENOSPC;
    int fsyncErrno = 0;
    int spaceErrno = 0;
    std::optional<qint64> available;
    QHash<QByteArray, int> openErrors;
    std::function<void(const QByteArray&)> onOpen; // called before each open
    std::function<void(qint64)> afterRead;           // called after each read that succeeded, with its count

    qint64 bytesRead = 0;
    qint64 bytesWritten = 0;
    int writeCalls = 0;
    int fsyncCalls = 0;
    int spaceQueries = 0;
    int interruptions = 0;
    QList<qint64> readCounts;

private:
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
};
