#include "Transfer/DestinationNames.h"

#include <QList>
#include <QMutexLocker>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString foldedName(QByteArrayView name)
{
    return QString::fromUtf8(name).toCaseFolded();
}

// The digest of a name in its folder, the name spelled as given or folded.
size_t digestOf(QByteArrayView folder, QByteArrayView name, bool folded)
{
    const size_t where = qHash(folder);
    return folded ? qHashMulti(where, foldedName(name)) : qHashMulti(where, name);
}

// Hands the name of each entry of the folder held open as `fd` to `visit` (which answers whether to go on). False when
// the folder cannot be read.
template <typename Visit>
bool forEachListed(int fd, Visit&& visit)
{
    const int listed = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return false;
    DIR* listing = ::fdopendir(listed);
    if (!listing) {
        ::close(listed);
        return false;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArrayView name(entry->d_name);
        if (name != "." && name != ".." && !visit(name))
            break;
    }
    ::closedir(listing);
    return true;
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
    if (otherwise <= 0)
        return false;
    // Claimed spelled otherwise: the folder's listing says which of the spellings stand there. A folder that cannot be
    // read shows none, and the item goes on.
    const QString key = foldedName(name);
    bool listedSo = false;
    QList<QByteArray> variants;
    forEachListed(fd, [&](QByteArrayView entry) {
        if (entry == name)
            listedSo = true;
        else if (foldedName(entry) == key)
            variants.append(entry.toByteArray());
        return true;
    });
    if (!listedSo && variants.isEmpty())
        return false;
    int listedClaims = 0;
    {
        QMutexLocker lock(&m_mutex);
        for (const QByteArray& variant : std::as_const(variants)) {
            const int claims = m_names.value(digestOf(folder, variant, false));
            // The entry that answers to `name` is listed spelled otherwise, and was claimed so.
            if (!listedSo && claims > 0)
                return true;
            listedClaims += claims;
        }
    }
    // A name claimed spelled otherwise that the folder does not list went into an entry listed otherwise: the one that
    // answers to `name`.
    return otherwise > listedClaims;
}

QByteArray DestinationNames::spellingOf(int fd, QByteArrayView name)
{
    const QString key = foldedName(name);
    bool listedSo = false;
    int matches = 0;
    QByteArray found;
    forEachListed(fd, [&](QByteArrayView entry) {
        if (entry == name) {
            listedSo = true;
            return false;
        }
        if (foldedName(entry) == key && ++matches == 1)
            found = entry.toByteArray();
        return true;
    });
    return !listedSo && matches == 1 ? found : name.toByteArray();
}
