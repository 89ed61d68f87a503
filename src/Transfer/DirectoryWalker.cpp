#include "Transfer/DirectoryWalker.h"

#include "Transfer/TransferPaths.h"

#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kListingBuffer = 32 * 1024;
// Subfolders listed ahead of the one the walk is in: enough to keep a pool of eight busy, few enough that a folder of
// many large subfolders is not held in memory all at once.
constexpr std::size_t kListedAhead = 16;

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

DirectoryWalker::DirectoryWalker(QThreadPool* pool) : m_pool(pool)
{
}

int DirectoryWalker::walk(const QByteArray& root, const Visit& visit)
{
    const Listing listing = list(root, 0);
    if (listing.error != 0)
        return listing.error;
    m_path = root;
    if (!m_path.endsWith('/'))
        m_path.append('/');
    visitListing(listing, visit);
    return 0;
}

DirectoryWalker::Listing DirectoryWalker::list(const QByteArray& path, int openFlags)
{
    Listing listing;
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | openFlags);
    if (fd < 0) {
        listing.error = errno;
        return listing;
    }
    // One buffer a thread, kept: a tree of many small folders would otherwise clear 32 KiB for each of them.
    thread_local std::vector<char> buffer(kListingBuffer);
    for (;;) {
        const ssize_t read = ::getdents64(fd, buffer.data(), buffer.size());
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0) {
            listing.error = read < 0 ? errno : 0;
            break;
        }
        for (ssize_t at = 0; at < read;) {
            const auto* record = reinterpret_cast<const struct dirent64*>(buffer.data() + at);
            at += record->d_reclen;
            if (isDotOrDotDot(record->d_name))
                continue;
            Listed entry;
            entry.nameAt = listing.names.size();
            entry.nameLength = static_cast<qsizetype>(std::strlen(record->d_name));
            listing.names.append(record->d_name, entry.nameLength + 1); // with its terminating zero
            entry.error = TransferPaths::statAt(fd, record->d_name, AT_SYMLINK_NOFOLLOW, entry.info, entry.mount);
            listing.entries.push_back(entry);
        }
    }
    ::close(fd);
    return listing;
}

void DirectoryWalker::visitListing(const Listing& listing, const Visit& visit)
{
    const qsizetype base = m_path.size();
    const auto pathOf = [&](const Listed& listed) {
        m_path.truncate(base);
        m_path.append(listing.names.constData() + listed.nameAt, listed.nameLength);
        return m_path.size() < PATH_MAX;
    };
    const auto isFolder = [](const Listed& listed) { return listed.error == 0 && S_ISDIR(listed.info.st_mode); };

    // The subfolders' listings under way, in the order they are met; each is started kListedAhead folders ahead.
    std::deque<QFuture<Listing>> ahead;
    std::size_t next = 0; // the next entry to start a listing for
    const auto listAhead = [&] {
        for (; next < listing.entries.size() && ahead.size() < kListedAhead; ++next) {
            const Listed& listed = listing.entries[next];
            if (!isFolder(listed) || !pathOf(listed))
                continue;
            // Opened by its path, without following a link that took its place since it was listed.
            ahead.push_back(QtConcurrent::run(m_pool, &DirectoryWalker::list, m_path, O_NOFOLLOW));
        }
    };

    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        const Listed& listed = listing.entries[i];
        listAhead();
        Entry entry{{}, {}, listed.error ? nullptr : &listed.info, listed.mount, listed.error};
        if (!pathOf(listed)) {
            // Read relative to its folder it can be, but by its path (as everything after the walk reaches it) not.
            entry.info = nullptr;
            entry.error = ENAMETOOLONG;
        }
        entry.path = m_path;
        entry.name = QByteArrayView(m_path).sliced(base);
        const bool folder = entry.info && isFolder(listed);
        Listing below;
        if (folder) {
            below = ahead.front().takeResult();
            ahead.pop_front();
            // A folder read only in part is visited with the reason, and so is not walked into (its files would be
            // copied without the rest).
            entry.error = below.error;
        }
        visit(entry);
        if (folder && below.error == 0) {
            m_path.append('/');
            visitListing(below, visit);
        }
    }
    m_path.truncate(base);
}
