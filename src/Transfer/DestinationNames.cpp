#include "Transfer/DestinationNames.h"

#include "Platform/Paths/LocalPath.h"

#include <QMutexLocker>

#include <cstring>
#include <dirent.h>
#include <unistd.h>

void DestinationNames::record(const QString& path)
{
    const size_t exact = qHash(path);
    const size_t folded = qHash(path.toCaseFolded());
    QMutexLocker lock(&m_mutex);
    m_paths.insert(exact);
    m_folded.insert(folded);
}

bool DestinationNames::namesEarlier(const QString& path, int folder)
{
    const size_t exact = qHash(path);
    const size_t folded = qHash(path.toCaseFolded());
    {
        QMutexLocker lock(&m_mutex);
        if (m_paths.contains(exact))
            return true;
        if (!m_folded.contains(folded))
            return false;
    }
    // Recorded spelled otherwise. Something answers to the name, yet the folder does not list it so: the folder took
    // it for the earlier one.
    return !isListed(path, folder);
}

bool DestinationNames::isListed(const QString& path, int folder)
{
    const QByteArray bytes = pathBytes(path);
    const qsizetype slash = bytes.lastIndexOf('/');
    const QByteArray folderPath = slash > 0 ? bytes.left(slash) : QByteArray("/");
    const QByteArray name = bytes.mid(slash + 1);
    const int fd = folder == AT_FDCWD ? ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                      : ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return true;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, name.constData()) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(listing);
    return found;
}
