/*
 * Cuts, joins and resolves local path text, and asks the system what lies at a path. The text
 * helpers build on each other: resolvedPath() climbs with parentPath() and gathers what it leaves
 * behind with lastComponent(), which also gives sourcesCanShareDestinations() the names it
 * compares. statAt() takes its answer from a replaceable statx() call and turns it into a struct
 * stat and a mount number, or falls back to fstatat(). The call in use and the memory of a refusal
 * are process-wide atomics.
 */
#include "Transfer/TransferPaths.h"

#include "Platform/Paths/LocalPath.h"
#include "Platform/Paths/UrlText.h"

#include <QDir>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace TransferPaths {

QStringList components(const QString& cleanPath)
{
    return cleanPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString standardizedPath(const QString& path)
{
    return QDir::cleanPath(path);
}

// Runs once or twice per copied file: no splitting.
QString lastComponent(QStringView path)
{
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    if (end == 0)
        return QStringLiteral("/");
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    // With "/a/b/", end is 4 and slash is 2, so one character from index 3 is taken: "b". Without
    // a slash, slash is -1 and the text is taken from its start.
    return path.sliced(slash + 1, end - slash - 1).toString();
}

QString parentPath(const QString& cleanPath)
{
    // The common case, a clean absolute path, without splitting it.
    qsizetype end = cleanPath.size();
    while (end > 0 && cleanPath.at(end - 1) == QLatin1Char('/'))
        --end;
    // At end 0 the search is skipped, since lastIndexOf() reads a start of -1 as the last
    // character.
    const qsizetype slash = end > 0 ? cleanPath.lastIndexOf(QLatin1Char('/'), end - 1) : -1;
    if (slash == 0)
        return QStringLiteral("/");
    if (slash > 0) {
        const QString prefix = cleanPath.left(slash);
        if (prefix.startsWith(QLatin1Char('/')) && !prefix.endsWith(QLatin1Char('/'))
            && !prefix.contains(QLatin1String("//")))
            return prefix;
    }
    // Relative text and doubled slashes end up here, and the result is made absolute: "a/b" gives
    // "/a", and "/a//b" gives "/a" too.
    QStringList parts = components(cleanPath);
    if (!parts.isEmpty())
        parts.removeLast();
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

QString resolvedPath(const QString& path)
{
    QString existing = path;
    QStringList rest;
    while (!existing.isEmpty() && existing != QLatin1String("/")) {
        char canonical[PATH_MAX];
        if (::realpath(pathBytes(existing).constData(), canonical)) {
            QString out = pathFromBytes(canonical);
            for (const QString& part : rest)
                out += QLatin1Char('/') + part;
            return QDir::cleanPath(out);
        }
        // If "/l" links to "/d" and "/l/x" is absent, "/l/x/y" leaves "x", "y" in rest, then "/l"
        // resolves and the result is "/d/x/y".
        rest.prepend(lastComponent(existing));
        existing = parentPath(existing);
    }
    return QDir::cleanPath(QLatin1Char('/') + rest.join(QLatin1Char('/')));
}

namespace {

std::atomic<StatxCall> g_statx{&::statx};
// Set once statx() was refused: every later call goes to fstatat() straight away.
std::atomic<bool> g_statxRefused{false};

int fromStatx(const struct statx& x, struct stat& info, quint64& mount)
{
    info = {};
    info.st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
    info.st_ino = x.stx_ino;
    info.st_mode = x.stx_mode;
    info.st_nlink = x.stx_nlink;
    info.st_uid = x.stx_uid;
    info.st_gid = x.stx_gid;
    info.st_rdev = makedev(x.stx_rdev_major, x.stx_rdev_minor);
    info.st_size = static_cast<off_t>(x.stx_size);
    info.st_blksize = static_cast<blksize_t>(x.stx_blksize);
    info.st_blocks = static_cast<blkcnt_t>(x.stx_blocks);
    info.st_atim = {static_cast<time_t>(x.stx_atime.tv_sec), x.stx_atime.tv_nsec};
    info.st_mtim = {static_cast<time_t>(x.stx_mtime.tv_sec), x.stx_mtime.tv_nsec};
    info.st_ctim = {static_cast<time_t>(x.stx_ctime.tv_sec), x.stx_ctime.tv_nsec};
    // The mask says whether the kernel filled in the mount number; 0 stands for unknown, which
    // renames() accepts as a possible match.
    mount = (x.stx_mask & STATX_MNT_ID) ? x.stx_mnt_id : 0;
    return 0;
}

} // namespace

StatxCall replaceStatx(StatxCall call)
{
    g_statxRefused = false;
    return g_statx.exchange(call ? call : &::statx);
}

int statAt(int folder, const char* path, int flags, struct stat& info, quint64& mount)
{
    struct statx x {};
    if (!g_statxRefused.load(std::memory_order_relaxed)) {
        if (g_statx.load(std::memory_order_relaxed)(folder, path, flags | AT_STATX_SYNC_AS_STAT,
                                                    STATX_BASIC_STATS | STATX_MNT_ID, &x)
            == 0)
            return fromStatx(x, info, mount);
        // Other errors concern the entry itself, so they are returned without asking fstatat().
        if (errno != ENOSYS && errno != EPERM)
            return errno;
        g_statxRefused = true;
    }
    mount = 0;
    return ::fstatat(folder, path, &info, flags) == 0 ? 0 : errno;
}

bool isFolder(const QString& path, bool followLinks)
{
    struct stat info {};
    const QByteArray name = pathBytes(path);
    if ((followLinks ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return false;
    // Without followLinks a link to a folder is no folder, as lstat() describes the link.
    return S_ISDIR(info.st_mode);
}

bool sourcesCanShareDestinations(const QStringList& sources)
{
    QSet<QString> names;
    for (const QString& path : sources) {
        const QString clean = QDir::cleanPath(path);
        const QString name = lastComponent(clean);
        // One trailing slash is tolerated; "/a/x" and "/b/x" collide on "x".
        if ((path != clean && path != clean + QLatin1Char('/')) || names.contains(name))
            return true;
        names.insert(name);
    }
    return false;
}

} // namespace TransferPaths
