#include "Transfer/ContentMover.h"

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// What the kernel's own copy moves at a time where the file system has no copy of its own.
constexpr qint64 kKernelPipeSize = 64 * 1024;

// The answers of a call the two files cannot take part in (as opposed to a failure of the copy).
bool refused(int error)
{
    return error == EXDEV || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

} // namespace

ContentMover::ContentMover(FileDescriptorOps& ops, int source, int target, qint64 sourceSize, bool sparse)
    : m_ops(ops), m_source(source), m_target(target), m_sourceSize(sourceSize), m_sparse(sparse),
      m_way(sourceSize > kKernelPipeSize && ops.copiesInSmallSteps(target) ? Way::Pipe : Way::Kernel)
{
}

ContentMover::~ContentMover()
{
    for (const int fd : m_pipe) {
        if (fd >= 0)
            m_ops.close(fd);
    }
}

bool ContentMover::mayHoldHoles(const struct stat& info)
{
    // Allocation rounds up to blocks, and a file system may keep a small file's data elsewhere: only a clear shortfall
    // says there are holes.
    constexpr qint64 kSlack = 64 * 1024;
    return S_ISREG(info.st_mode) && static_cast<qint64>(info.st_blocks) * 512 + kSlack < info.st_size;
}

SysResult ContentMover::next()
{
    m_limit = kChunkSize;
    if (m_sparse && m_inPipe == 0) {
        const SysResult passed = passHole();
        if (!passed.ok())
            return passed;
        if (passed.value > 0) {
            m_moved += passed.value;
            return passed;
        }
    }
    for (;;) {
        const SysResult r = m_way == Way::Pipe ? throughPipe() : m_way == Way::Kernel ? byKernel() : throughBuffer();
        // Some file systems answer 0 instead of an error. Bytes held in the pipe were taken from the source: no other
        // way can go on from there.
        const bool gaveNothing = r.ok() && r.value == 0 && m_moved == 0 && m_sourceSize > 0;
        if (m_way != Way::Buffer && m_inPipe == 0 && ((!r.ok() && refused(r.error)) || gaveNothing)) {
            m_way = m_way == Way::Pipe ? Way::Kernel : Way::Buffer;
            continue;
        }
        if (r.ok())
            m_moved += r.value;
        return r;
    }
}

SysResult ContentMover::passHole()
{
    const SysResult data = m_ops.seek(m_source, m_moved, SEEK_DATA);
    qint64 next = m_moved;
    if (data.ok()) {
        next = data.value;
    } else if (data.error == ENXIO) {
        next = std::max(m_moved, m_sourceSize); // nothing but a hole to the end
    } else {
        m_sparse = false; // the file system cannot tell: copied as it reads
        const SysResult back = m_ops.seek(m_source, m_moved, SEEK_SET);
        return back.ok() ? SysResult::success(0) : back;
    }
    if (next > m_moved) {
        // Both files go on from the end of the hole; the copy is made as long, which leaves the hole unwritten.
        SysResult r = m_ops.seek(m_source, next, SEEK_SET);
        if (r.ok())
            r = m_ops.truncate(m_target, next);
        if (r.ok())
            r = m_ops.seek(m_target, next, SEEK_SET);
        return r.ok() ? SysResult::success(next - m_moved) : r;
    }
    const SysResult hole = m_ops.seek(m_source, m_moved, SEEK_HOLE);
    const SysResult back = m_ops.seek(m_source, m_moved, SEEK_SET);
    if (!back.ok())
        return back;
    if (hole.ok() && hole.value > m_moved)
        m_limit = static_cast<size_t>(std::min<qint64>(static_cast<qint64>(kChunkSize), hole.value - m_moved));
    return SysResult::success(0);
}

// Fills the pipe from the source and empties it into the copy until a chunk has gone through. A failure after some
// of the chunk went through answers what did: the next chunk meets it again.
SysResult ContentMover::throughPipe()
{
    if (m_pipe[0] < 0) {
        const SysResult opened = m_ops.openPipe(m_pipe, kPipeSize);
        if (!opened.ok()) {
            m_way = Way::Kernel; // no pipe to be had (too many open files): the kernel's copy serves
            return byKernel();
        }
        m_pipeCapacity = static_cast<size_t>(opened.value);
    }
    qint64 moved = 0;
    while (moved < static_cast<qint64>(m_limit)) {
        const size_t wanted = std::min(m_pipeCapacity, m_limit - static_cast<size_t>(moved));
        const SysResult in = retrying([&] { return m_ops.splice(m_source, m_pipe[1], wanted); });
        if (!in.ok())
            return moved > 0 ? SysResult::success(moved) : in;
        if (in.value == 0)
            break;
        m_inPipe = in.value;
        if (const SysResult out = drainPipe(); !out.ok())
            return out;
        moved += in.value;
    }
    return SysResult::success(moved);
}

SysResult ContentMover::drainPipe()
{
    while (m_inPipe > 0) {
        const SysResult out =
            retrying([&] { return m_ops.splice(m_pipe[0], m_target, static_cast<size_t>(m_inPipe)); });
        if (!out.ok())
            return out;
        if (out.value == 0)
            return SysResult::failure(EIO);
        m_inPipe -= out.value;
    }
    return SysResult::success(0);
}

SysResult ContentMover::byKernel()
{
    return retrying([&] { return m_ops.copyFileRange(m_source, m_target, m_limit); });
}

namespace {

// One buffer a thread, kept from file to file and never cleared: a copy of many small files would otherwise make (and
// fill with zeros) a buffer of a chunk's size for each of them. It grows to the largest chunk its thread needed.
struct Buffer {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    char* atLeast(size_t wanted)
    {
        if (size < wanted) {
            bytes = std::make_unique_for_overwrite<char[]>(wanted);
            size = wanted;
        }
        return bytes.get();
    }
};

} // namespace

SysResult ContentMover::throughBuffer()
{
    thread_local Buffer buffer;
    // What the file needs (one read more tells its end), up to a chunk: a small file takes little room.
    constexpr size_t kLeast = 64 * 1024;
    const qint64 left = m_sourceSize - m_moved;
    const size_t wanted = std::min(m_limit, left > 0 ? std::max(kLeast, static_cast<size_t>(left)) : m_limit);
    char* const data = buffer.atLeast(wanted);
    const SysResult r = retrying([&] { return m_ops.read(m_source, data, wanted); });
    if (!r.ok())
        return r;
    for (qint64 written = 0; written < r.value;) {
        const SysResult w =
            retrying([&] { return m_ops.write(m_target, data + written, static_cast<size_t>(r.value - written)); });
        if (!w.ok())
            return w;
        if (w.value == 0)
            return SysResult::failure(EIO);
        written += w.value;
    }
    return r;
}
