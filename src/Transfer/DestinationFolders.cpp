#include "Transfer/DestinationFolders.h"

#include "Platform/FileDescriptors.h"
#include "Platform/Paths/LocalPath.h"
#include "Services/Logger.h"
#include "Transfer/TemporaryFiles.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// A descriptor that names a folder without reading it: a folder the user may enter and write but not list serves.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// How many folders a job holds open at most, besides the folders above them.
constexpr qsizetype kOpenFolders = 64;

std::function<void(DestinationFolders::Step, const QString&)>& hook()
{
    static std::function<void(DestinationFolders::Step, const QString&)> installed;
    return installed;
}

void callHook(DestinationFolders::Step step, const QString& path)
{
    if (hook())
        hook()(step, path);
}

Identity identityOf(const struct stat& info)
{
    return {info.st_dev, info.st_ino};
}

// Whether the file system holding the open file `fd` gives each file the owner that made it: the local file systems
// of Linux do; FAT, exFAT, NTFS and network and FUSE volumes may show one owner for all, or another than the maker.
bool keepsOwners(int fd)
{
    constexpr unsigned long kJfs = 0x3153464a;
    constexpr unsigned long kZfs = 0x2fc12fc1;
    constexpr unsigned long kBcachefs = 0xca451a4e;
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2 and ext3 share it
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case REISERFS_SUPER_MAGIC:
    case kJfs:
    case kZfs:
    case kBcachefs:
        return true;
    default:
        return false;
    }
}

// Whether the folder just made and opened as `fd` is the one this process made: another user who put a folder of
// theirs in its place meanwhile cannot give it this process's owner.
bool madeByThisProcess(int fd, const struct stat& info)
{
    return info.st_uid == ::geteuid() || !keepsOwners(fd);
}

} // namespace

QString DestinationFolders::text(State state)
{
    switch (state) {
    case State::IsSource:
        return QStringLiteral("Destination is the source");
    case State::SameDestination:
        return QStringLiteral("Same destination as an earlier item");
    case State::Replaced:
        return QStringLiteral("The destination folder was replaced meanwhile");
    case State::Removed:
        return QStringLiteral("The destination folder was removed meanwhile");
    case State::NotAFolder:
        return QStringLiteral("Cannot overwrite non-folder");
    case State::Ready:
    case State::Failed:
        break;
    }
    return {};
}

void DestinationFolders::setHook(std::function<void(Step step, const QString& path)> installed)
{
    hook() = std::move(installed);
}

DestinationFolders::Open::Open(int descriptor, const Identity& identity, std::shared_ptr<const Open> above,
                               QByteArray ownName, QByteArray below, QString where)
    : fd(descriptor), id(identity), parent(std::move(above)), name(std::move(ownName)), relative(std::move(below)),
      path(std::move(where))
{
}

DestinationFolders::Open::~Open()
{
    ::close(fd);
}

DestinationFolders::DestinationFolders(const QString& root)
    : m_rootPath(root), m_prefix(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'))
{
    // The destination itself is followed when it is a link.
    const int fd = ::open(pathBytes(root).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        m_rootError = errno;
        if (fd >= 0)
            ::close(fd);
        return;
    }
    m_root = std::make_shared<const Open>(fd, identityOf(info), nullptr, QByteArray(), QByteArray(), root);
}

void DestinationFolders::addSourceFolder(const Identity& id)
{
    QWriteLocker lock(&m_lock);
    m_sources.insert(id);
}

void DestinationFolders::giveMode(const QString& path, mode_t mode)
{
    if (!path.startsWith(m_prefix) || path.size() <= m_prefix.size())
        return;
    QWriteLocker lock(&m_lock);
    m_modes.insert(path, mode & 07777);
}

DestinationFolders::Handle DestinationFolders::known(const QString& path) const
{
    QReadLocker lock(&m_lock);
    return m_open.value(path);
}

DestinationFolders::Entered DestinationFolders::enter(const QString& path)
{
    if (!m_root)
        return {State::Failed, m_rootError, {}};
    // A folder held open already is entered under the read lock alone, as every copy into it does.
    if (Handle open = known(path))
        return {State::Ready, 0, std::move(open)};
    QWriteLocker lock(&m_lock);
    if (path == m_rootPath) {
        // Met for the first time: what copies that died there left goes.
        if (!std::exchange(m_rootEntered, true))
            TemporaryFiles::removeLeftovers(".", m_root->fd);
        return {State::Ready, 0, m_root};
    }
    if (!path.startsWith(m_prefix))
        return {State::Failed, EXDEV, {}};
    // A folder below a refused one is refused too.
    for (qsizetype end = path.indexOf(QLatin1Char('/'), m_prefix.size());;
         end = path.indexOf(QLatin1Char('/'), end + 1)) {
        if (const auto refused = m_refused.constFind(end < 0 ? path : path.left(end)); refused != m_refused.constEnd())
            return {*refused, 0, {}};
        if (end < 0)
            break;
    }
    // From the deepest folder held open on the way, one level after another.
    Handle at = m_root;
    qsizetype from = m_prefix.size();
    for (qsizetype end = path.size(); end > from; end = path.lastIndexOf(QLatin1Char('/'), end - 1)) {
        if (const Handle open = m_open.value(end == path.size() ? path : path.left(end))) {
            at = open;
            from = end + 1;
            break;
        }
    }
    Entered entered{State::Ready, 0, at};
    while (from <= path.size()) {
        qsizetype end = path.indexOf(QLatin1Char('/'), from);
        if (end < 0)
            end = path.size();
        entered = step(entered.folder, path.left(end), path.mid(from, end - from));
        if (!entered.ok())
            return entered;
        from = end + 1;
    }
    return entered;
}

DestinationFolders::Entered DestinationFolders::step(const Handle& parent, const QString& path, const QString& name)
{
    const QByteArray own = pathBytes(name);
    bool made = false;
    int fd = ::openat(parent->fd, own.constData(), kFolderFlags);
    if (fd < 0 && errno == ENOENT) {
        made = ::mkdirat(parent->fd, own.constData(), 0700) == 0;
        if (!made && errno != EEXIST)
            return {State::Failed, errno, {}};
        if (made)
            callHook(Step::Made, path);
        fd = ::openat(parent->fd, own.constData(), kFolderFlags);
    }
    if (fd < 0)
        return refusalOf(parent, path, own, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return {State::Failed, error, {}};
    }
    const Identity id = identityOf(info);
    const auto refuse = [&](State state, bool forGood) -> Entered {
        ::close(fd);
        if (forGood)
            m_refused.insert(path, state);
        return {state, 0, {}};
    };
    // Something else took the name between the making and the opening: nothing goes there, nor below it.
    if (made && !madeByThisProcess(fd, info))
        return refuse(State::Replaced, true);
    // A mount that leads back into a source: nothing is written there.
    if (m_sources.contains(id))
        return refuse(State::IsSource, true);
    // A folder met before is the same one, unless the job had to make it anew (it was removed).
    const auto met = m_met.constFind(path);
    const bool firstTime = met == m_met.constEnd();
    if (!firstTime && !made && !(*met == id))
        return refuse(State::Replaced, false);
    // A folder that was there already is named by the spelling it stands under in its folder, whatever spelling
    // reached it: one this job made or merged into under that spelling, or another, is met so.
    QByteArray spelled = own;
    if (made) {
        m_spelled.remove(path);
    } else if (!firstTime) {
        spelled = m_spelled.value(path, own);
    } else {
        spelled = DestinationNames::spellingOf(parent->fd, own);
        if (m_names.namesEarlier(parent->relative, spelled, parent->fd))
            return refuse(State::SameDestination, true);
        if (spelled != own)
            m_spelled.insert(path, spelled);
    }
    if (firstTime)
        m_names.claim(parent->relative, spelled);
    if (firstTime && !made)
        TemporaryFiles::removeLeftovers(".", fd); // a folder the job writes into loses what dead copies left there
    m_met.insert(path, id);
    if (made)
        m_made.append({path, id});
    const QByteArray relative = parent->relative.isEmpty() ? spelled : parent->relative + '/' + spelled;
    auto folder = std::make_shared<const Open>(fd, id, parent, own, relative, path);
    remember(folder);
    callHook(Step::Entered, path);
    return {State::Ready, 0, std::move(folder)};
}

DestinationFolders::Entered DestinationFolders::refusalOf(const Handle& parent, const QString& path,
                                                          const QByteArray& name, int error)
{
    struct stat there {};
    if ((error != ENOTDIR && error != ELOOP)
        || ::fstatat(parent->fd, name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0)
        return {State::Failed, error, {}};
    if (!S_ISLNK(there.st_mode))
        return {State::Failed, ENOTDIR, {}};
    // A link that leads back into a source says so rather than only that it is a link.
    struct stat target {};
    if (::fstatat(parent->fd, name.constData(), &target, 0) == 0 && m_sources.contains(identityOf(target))) {
        m_refused.insert(path, State::IsSource);
        return {State::IsSource, 0, {}};
    }
    return {State::NotAFolder, ELOOP, {}};
}

void DestinationFolders::remember(const Handle& folder)
{
    // Only a folder not held yet is stepped into (enter() starts below the deepest one held).
    if (m_openOrder.size() >= kOpenFolders)
        m_open.remove(m_openOrder.takeFirst()); // held on by the copies that still use it
    m_open.insert(folder->path, folder);
    m_openOrder.append(folder->path);
}

DestinationFolders::Placement DestinationFolders::placement(const Handle& folder, QString* level) const
{
    return placementOf(*folder, level);
}

DestinationFolders::Placement DestinationFolders::placementOf(const Open& folder, QString* level) const
{
    if (!folder.parent) {
        // The destination folder, held open since the job began: its path, followed as then, still leads to it (not
        // to a folder made or mounted there since, nor to nothing while it lives on elsewhere).
        struct stat there {};
        const bool found = ::stat(pathBytes(m_rootPath).constData(), &there) == 0;
        if (found && S_ISDIR(there.st_mode) && identityOf(there) == folder.id)
            return Placement::InPlace;
        if (level)
            *level = folder.path;
        return !found && deleted(folder) ? Placement::Removed : Placement::Replaced;
    }
    // From the top: below a level that is not in place, none is.
    if (const Placement above = placementOf(*folder.parent, level); above != Placement::InPlace)
        return above;
    struct stat there {};
    const bool found = ::fstatat(folder.parent->fd, folder.name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    if (found && S_ISDIR(there.st_mode) && identityOf(there) == folder.id)
        return Placement::InPlace;
    if (level)
        *level = folder.path;
    // Gone only when the folder itself was deleted (not moved elsewhere), and its name holds nothing or the folder the
    // job made there anew for it (which another copy of the job met since).
    if (!deleted(folder))
        return Placement::Replaced;
    if (!found)
        return Placement::Gone;
    QReadLocker lock(&m_lock);
    return S_ISDIR(there.st_mode) && m_met.value(folder.path) == identityOf(there) ? Placement::Gone
                                                                                   : Placement::Replaced;
}

bool DestinationFolders::deleted(const Open& folder)
{
    struct stat own {};
    return ::fstat(folder.fd, &own) != 0 || own.st_nlink == 0;
}

void DestinationFolders::forget(const QString& level)
{
    if (level.isEmpty())
        return;
    const QString below = level + QLatin1Char('/');
    QWriteLocker lock(&m_lock);
    for (auto it = m_open.begin(); it != m_open.end();) {
        if (it.key() == level || it.key().startsWith(below)) {
            m_openOrder.removeOne(it.key());
            it = m_open.erase(it);
        } else {
            ++it;
        }
    }
}

int DestinationFolders::reopen(const QString& path) const
{
    int fd = ::openat(m_root->fd, ".", kFolderFlags);
    for (qsizetype from = m_prefix.size(); fd >= 0 && from <= path.size();) {
        qsizetype end = path.indexOf(QLatin1Char('/'), from);
        if (end < 0)
            end = path.size();
        const int next = ::openat(fd, pathBytes(path.mid(from, end - from)).constData(), kFolderFlags);
        ::close(fd);
        fd = next;
        struct stat info {};
        const auto met = m_met.constFind(path.left(end));
        if (fd >= 0 && (::fstat(fd, &info) != 0 || met == m_met.constEnd() || !(*met == identityOf(info)))) {
            ::close(fd);
            fd = -1;
        }
        from = end + 1;
    }
    return fd;
}

void DestinationFolders::finish()
{
    if (!m_root)
        return;
    QWriteLocker lock(&m_lock);
    // Deepest first: a folder whose bits leave its owner no way in is closed only once those below it are done.
    for (auto it = m_made.crbegin(); it != m_made.crend(); ++it) {
        const auto& [path, id] = *it;
        const auto mode = m_modes.constFind(path);
        if (mode == m_modes.constEnd() || !(m_met.value(path) == id))
            continue; // nothing known of its source, or made again since: it stays private
        const int fd = reopen(path);
        if (fd < 0)
            continue; // gone or replaced meanwhile: not ours to change
        // A descriptor without access rights takes no fchmod(); its /proc name reaches the very folder.
        char self[40];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        if (::chmod(self, *mode) != 0)
            Logger::warning(QStringLiteral("Could not set the permissions of ") + path + QStringLiteral(": ")
                            + errnoText(errno));
        ::close(fd);
    }
}
