#include "Transfer/DestinationNames.h"

#include <QMutexLocker>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The digest of a name in its folder, the name spelled as given or folded.
size_t digestOf(QByteArrayView folder, QByteArrayView name, bool folded)
{
    const size_t where = qHash(folder);
    return folded ? qHashMulti(where, QString::fromUtf8(name).toCaseFolded()) : qHashMulti(where, name);
}

} // namespace

void DestinationNames::claim(QByteArrayView folder, QByteArrayView name)
{
    const size_t exact = digestOf(folder, name, false);
    const size_t folded = digestOf(folder, name, true);
    QMutexLocker lock(&m_mutex);
    ++m_names[exact];
    ++m_folded[folded];
}

QMutex& DestinationNames::lockOf(QByteArrayView folder)
{
    return m_locks[qHash(folder) % kLocks];
}

void DestinationNames::release(QByteArrayView folder, QByteArrayView name)
{
    const size_t exact = digestOf(folder, name, false);
    const size_t folded = digestOf(folder, name, true);
    QMutexLocker lock(&m_mutex);
    if (--m_names[exact] <= 0)
        m_names.remove(exact);
    if (--m_folded[folded] <= 0)
        m_folded.remove(folded);
}

bool DestinationNames::namesEarlier(QByteArrayView folder, QByteArrayView name, int fd, bool claimed)
{
    const size_t exact = digestOf(folder, name, false);
    const size_t folded = digestOf(folder, name, true);
    int same = 0;
    int otherwise = 0;
    {
        QMutexLocker lock(&m_mutex);
        same = m_names.value(exact);
        otherwise = m_folded.value(folded) - same;
    }
    if (same > (claimed ? 1 : 0))
        return true;
    // Claimed spelled otherwise. Something answers to the name, yet the folder does not list it so: the folder took
    // it for the other one.
    return otherwise > 0 && !isListed(fd, name);
}

bool DestinationNames::isListed(int fd, QByteArrayView name)
{
    const int listed = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return true;
    DIR* listing = ::fdopendir(listed);
    if (!listing) {
        ::close(listed);
        return true;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(listing)) {
        if (QByteArrayView(entry->d_name) == name) {
            found = true;
            break;
        }
    }
    ::closedir(listing);
    return found;
}
