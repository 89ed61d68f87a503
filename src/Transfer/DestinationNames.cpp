#include "Transfer/DestinationNames.h"

#include "Platform/Paths/LocalPath.h"

#include <QMutexLocker>

#include <cstring>
#include <dirent.h>

void DestinationNames::record(const QString& path)
{
    const QString folded = path.toCaseFolded();
    QMutexLocker lock(&m_mutex);
    if (!m_byFolded.contains(folded, path))
        m_byFolded.insert(folded, path);
}

bool DestinationNames::namesEarlier(const QString& path)
{
    bool otherSpelling = false;
    {
        QMutexLocker lock(&m_mutex);
        const auto [first, last] = m_byFolded.equal_range(path.toCaseFolded());
        for (auto it = first; it != last; ++it) {
            if (*it == path)
                return true;
            otherSpelling = true;
        }
    }
    // Something answers to the name, yet the folder does not list it so: the folder took it for an earlier one.
    return otherSpelling && !isListed(path);
}

bool DestinationNames::isListed(const QString& path)
{
    const QByteArray bytes = pathBytes(path);
    const qsizetype slash = bytes.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? bytes.left(slash) : QByteArray("/");
    const QByteArray name = bytes.mid(slash + 1);
    DIR* listing = ::opendir(folder.constData());
    if (!listing)
        return true;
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
