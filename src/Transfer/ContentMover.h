#pragma once

#include "Platform/FileDescriptors.h"

// Moves a file's content into its copy, a chunk at a time, the fastest way the two open files allow: through a pipe
// of its own where the kernel's copy would go 64 KiB at a time, else by the kernel's copy, else through a buffer. A
// way the files refuse gives way to the next; every way leaves both offsets at the same byte after each chunk. The
// holes of a sparse source stay holes in the copy (as cp does): they are passed over, not written.
class ContentMover {
public:
    static constexpr size_t kChunkSize = 4 * 1024 * 1024;
    static constexpr int kPipeSize = 256 * 1024;

    // `sourceSize` is the size the source had when it was opened; 0 says nothing. `sparse`: the source takes less room
    // on disk than its size, so it may hold holes.
    ContentMover(FileDescriptorOps& ops, int source, int target, qint64 sourceSize, bool sparse = false);
    ~ContentMover();
    ContentMover(const ContentMover&) = delete;
    ContentMover& operator=(const ContentMover&) = delete;

    // Up to kChunkSize more bytes, or one hole passed over: how many (0 at the end of the source), or the error.
    SysResult next();

    // Whether a file with these attributes may hold holes worth keeping.
    static bool mayHoldHoles(const struct stat& info);

private:
    enum class Way { Pipe, Kernel, Buffer };

    SysResult throughPipe();
    SysResult byKernel();
    SysResult throughBuffer();
    SysResult drainPipe();
    // Passes over the hole at the current offset (its length), or bounds the chunk to the data before the next hole
    // (0).
    SysResult passHole();

    FileDescriptorOps& m_ops;
    const int m_source;
    const int m_target;
    const qint64 m_sourceSize;
    qint64 m_moved = 0;
    bool m_sparse;
    size_t m_limit = kChunkSize; // the most the current chunk takes
    Way m_way;
    int m_pipe[2] = {-1, -1};
    size_t m_pipeCapacity = 0;
    qint64 m_inPipe = 0; // taken from the source, not yet in the copy
};
