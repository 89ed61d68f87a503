#include "Transfer/DestinationFolders.h"

#include "Platform/FileDescriptors.h"
#include "Platform/Paths/LocalPath.h"
#include "Services/Logger.h"

#include <QMutexLocker>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A descriptor that names a folder without reading it: a folder the user may enter and write but not list serves.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::function<void(const QString&)>& enteredHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

DestinationFolders::Open::~Open()
{
    ::close(fd);
}

bool DestinationFolders::Open::inPlace() const
{
    struct stat there {};
    return ::fstatat(AT_FDCWD, pathBytes(path).constData(), &there, AT_SYMLINK_NOFOLLOW) == 0
           && Identity{there.st_dev, there.st_ino} == id;
}

void DestinationFolders::setEnteredHook(std::function<void(const QString& path)> hook)
{
    enteredHook() = std::move(hook);
}

DestinationFolders::DestinationFolders(const QString& root) : m_root(pathBytes(root)), m_rootPath(root)
{
}

QString DestinationFolders::notAFolderText()
{
    return QStringLiteral("Cannot overwrite non-folder");
}

void DestinationFolders::giveMode(const QString& path, mode_t mode)
{
    if (!path.startsWith(m_rootPath) || path.size() <= m_rootPath.size())
        return;
    const qsizetype at = m_rootPath.endsWith(QLatin1Char('/')) ? m_rootPath.size() : m_rootPath.size() + 1;
    QMutexLocker lock(&m_mutex);
    m_modes.insert(pathBytes(path.mid(at)), mode & 07777);
}

DestinationFolders::Entered DestinationFolders::enter(const QString& path)
{
    QByteArray relative;
    if (path != m_rootPath) {
        const QString prefix = m_rootPath.endsWith(QLatin1Char('/')) ? m_rootPath : m_rootPath + QLatin1Char('/');
        if (!path.startsWith(prefix))
            return {EXDEV, {}, false, {}};
        relative = pathBytes(path.mid(prefix.size()));
    }
    bool made = false;
    const int fd = open(relative, true, &made);
    if (fd < 0)
        return {errno, {}, false, {}};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return {error, {}, false, {}};
    }
    const Identity id{info.st_dev, info.st_ino};
    auto folder = std::make_shared<const Open>(fd, id, path);
    if (enteredHook())
        enteredHook()(path);
    return {0, id, made, std::move(folder)};
}

int DestinationFolders::open(const QByteArray& relative, bool make, bool* madeLast)
{
    int fd = ::open(m_root.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC); // the destination itself is followed
    qsizetype at = 0;
    while (fd >= 0 && at < relative.size()) {
        qsizetype end = relative.indexOf('/', at);
        if (end < 0)
            end = relative.size();
        const QByteArray name = relative.mid(at, end - at);
        at = end + 1;
        int next = ::openat(fd, name.constData(), kFolderFlags);
        if (next < 0 && errno == ENOENT && make) {
            const bool made = ::mkdirat(fd, name.constData(), 0700) == 0;
            if (!made && errno != EEXIST) {
                const int error = errno;
                ::close(fd);
                errno = error;
                return -1;
            }
            next = ::openat(fd, name.constData(), kFolderFlags);
            if (madeLast && at >= relative.size())
                *madeLast = made;
            struct stat info {};
            if (made && next >= 0 && ::fstat(next, &info) == 0) {
                QMutexLocker lock(&m_mutex);
                m_made.append({relative.left(end), {info.st_dev, info.st_ino}});
            }
        }
        int error = errno;
        struct stat there {};
        if (next < 0 && (error == ENOTDIR || error == ELOOP))
            error = ::fstatat(fd, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(there.st_mode)
                        ? ELOOP // a link in the way
                        : ENOTDIR;
        ::close(fd);
        fd = next;
        if (fd < 0)
            errno = error;
    }
    return fd;
}

void DestinationFolders::finish()
{
    QList<Made> made;
    QHash<QByteArray, mode_t> modes;
    {
        QMutexLocker lock(&m_mutex);
        made = std::exchange(m_made, {});
        modes = m_modes;
    }
    // Deepest first: a folder whose bits leave its owner no way in is closed only once those below it are done.
    for (auto it = made.crbegin(); it != made.crend(); ++it) {
        const Made& folder = *it;
        const auto mode = modes.constFind(folder.relative);
        if (mode == modes.constEnd())
            continue; // nothing known of its source: it stays private
        const int fd = open(folder.relative, false);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0 || !(Identity{info.st_dev, info.st_ino} == folder.id)) {
            if (fd >= 0)
                ::close(fd);
            continue; // gone or replaced meanwhile: not ours to change
        }
        // A descriptor without access rights takes no fchmod(); its /proc name reaches the very folder.
        char self[40];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        if (::chmod(self, *mode) != 0)
            Logger::warning(QStringLiteral("Could not set the permissions of ") + pathFromBytes(m_root)
                            + QLatin1Char('/') + pathFromBytes(folder.relative) + QStringLiteral(": ")
                            + errnoText(errno));
        ::close(fd);
    }
}
