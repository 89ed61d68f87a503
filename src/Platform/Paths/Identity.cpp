/*
 * Looks up a path's device and inode with stat or lstat; path text goes through pathBytes() first,
 * so a name that is not UTF-8 still finds its file.
 */
#include "Platform/Paths/Identity.h"

#include "Platform/Paths/LocalPath.h"

#include <cerrno>
#include <sys/stat.h>

std::optional<Identity> identityOf(const QByteArray& path, bool followLinks, int* error)
{
    struct stat info {};
    if ((followLinks ? ::stat(path.constData(), &info) : ::lstat(path.constData(), &info)) != 0) {
        // Written only on failure; success leaves the caller's value alone.
        if (error)
            *error = errno;
        return std::nullopt;
    }
    return Identity{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)};
}

std::optional<Identity> identityOf(const QString& path, bool followLinks)
{
    return identityOf(pathBytes(path), followLinks);
}
