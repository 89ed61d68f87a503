#include "Transfer/DirectoryWalker.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kListingBuffer = 32 * 1024;

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

int DirectoryWalker::walk(const QByteArray& root, const Visit& visit)
{
    const int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    if (const int error = list(fd, 0); error != 0)
        return error;
    m_path = root;
    if (!m_path.endsWith('/'))
        m_path.append('/');
    visitLevel(0, visit);
    return 0;
}

int DirectoryWalker::list(int fd, std::size_t depth)
{
    if (m_levels.size() <= depth)
        m_levels.emplace_back();
    Level& level = m_levels[depth];
    level.names.truncate(0);
    level.entries.clear();
    m_buffer.resize(kListingBuffer);
    int error = 0;
    for (;;) {
        const ssize_t read = ::getdents64(fd, m_buffer.data(), m_buffer.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0) {
            error = read < 0 ? errno : 0;
            break;
        }
        for (ssize_t at = 0; at < read;) {
            const auto* record = reinterpret_cast<const struct dirent64*>(m_buffer.data() + at);
            at += record->d_reclen;
            if (isDotOrDotDot(record->d_name))
                continue;
            Listed entry;
            entry.nameAt = level.names.size();
            entry.nameLength = static_cast<qsizetype>(std::strlen(record->d_name));
            level.names.append(record->d_name, entry.nameLength + 1); // with its terminating zero
            if (::fstatat(fd, record->d_name, &entry.info, AT_SYMLINK_NOFOLLOW) != 0)
                entry.error = errno;
            level.entries.push_back(entry);
        }
    }
    ::close(fd);
    return error;
}

void DirectoryWalker::visitLevel(std::size_t depth, const Visit& visit)
{
    // Deeper levels are listed while this one is gone through: the deque keeps this level where it is.
    const Level& level = m_levels[depth];
    const qsizetype base = m_path.size();
    for (const Listed& listed : level.entries) {
        m_path.truncate(base);
        m_path.append(level.names.constData() + listed.nameAt, listed.nameLength);
        Entry entry{m_path, QByteArrayView(m_path).sliced(base), listed.error ? nullptr : &listed.info, listed.error};
        if (m_path.size() >= PATH_MAX) {
            // Read relative to its folder it can be, but by its path (as everything after the walk reaches it) not.
            entry.info = nullptr;
            entry.error = ENAMETOOLONG;
        }
        bool descend = false;
        if (entry.info && S_ISDIR(listed.info.st_mode)) {
            // Opened by its path, without following a link that took its place: only one folder is open at a time,
            // however deep the tree.
            const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            entry.error = fd < 0 ? errno : list(fd, depth + 1);
            descend = entry.error == 0;
        }
        visit(entry);
        if (descend) {
            m_path.append('/');
            visitLevel(depth + 1, visit);
        }
    }
    m_path.truncate(base);
}
