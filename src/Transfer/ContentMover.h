#pragma once

#include "Platform/FileDescriptors.h"

#include <vector>

// Moves a file's content into its copy, a chunk at a time, the fastest way the two open files allow: through a pipe
// of its own where the kernel's copy would go 64 KiB at a time, else by the kernel's copy, else through a buffer. A
// way the files refuse gives way to the next; every way leaves both offsets at the same byte after each chunk.
class ContentMover {
public:
    static constexpr size_t kChunkSize = 4 * 1024 * 1024;
    static constexpr int kPipeSize = 256 * 1024;

    // `sourceSize` is the size the source had when it was opened; 0 says nothing.
    ContentMover(FileDescriptorOps& ops, int source, int target, qint64 sourceSize);
    ~ContentMover();
    ContentMover(const ContentMover&) = delete;
    ContentMover& operator=(const ContentMover&) = delete;

    // Up to kChunkSize more bytes: how many (0 at the end of the source), or the error.
    SysResult next();

private:
    enum class Way { Pipe, Kernel, Buffer };

    SysResult throughPipe();
    SysResult byKernel();
    SysResult throughBuffer();
    SysResult drainPipe();

    FileDescriptorOps& m_ops;
    const int m_source;
    const int m_target;
    const qint64 m_sourceSize;
    qint64 m_moved = 0;
    Way m_way;
    int m_pipe[2] = {-1, -1};
    size_t m_pipeCapacity = 0;
    qint64 m_inPipe = 0; // taken from the source, not yet in the copy
    std::vector<char> m_buffer;
};
