#include "Transfer/FileGatherer.h"

#include "Services/Logger.h"

#include <QCryptographicHash>
#include <QFile>

#include <fts.h>
#include <sys/stat.h>

namespace {

// `path` without the leading `prefix` (the base path and its "/"); whole when it does not begin with it.
QString relativeTo(const QString& path, const QString& prefix)
{
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

void append(const QUrl& source, const QString& path, const struct stat& own, const QString& basePrefix,
            QList<GatheredItem>& items, qint64& totalSize, int& count)
{
    const auto size = static_cast<qint64>(own.st_size);
    totalSize += size;
    items.append(GatheredItem{count, source, relativeTo(path, basePrefix), size, path, own.st_mode});
    ++count;
}

} // namespace

void FileGatherer::gather(const QUrl& url, const QString& basePath, QList<GatheredItem>& items, qint64& totalSize,
                          int& count)
{
    const QString rootPath = url.toLocalFile();
    if (rootPath.isEmpty())
        return;
    const QByteArray rootName = QFile::encodeName(rootPath);
    const QString basePrefix = basePath + QLatin1Char('/');
    struct stat info {};
    if (::stat(rootName.constData(), &info) != 0)
        return; // nothing there (or a dangling link)

    if (!S_ISDIR(info.st_mode)) {
        struct stat own {};
        if (::lstat(rootName.constData(), &own) != 0)
            return;
        append(url, rootPath, own, basePrefix, items, totalSize, count);
        return;
    }

    // Pre-order walk that reads each entry's own attributes and does not walk into links to folders; the dropped
    // folder itself is followed when it is a link.
    char* roots[] = {const_cast<char*>(rootName.constData()), nullptr};
    FTS* tree = ::fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR | FTS_COMFOLLOW, nullptr);
    if (!tree)
        return;
    const QString rootWithSlash = rootPath.endsWith(QLatin1Char('/')) ? rootPath : rootPath + QLatin1Char('/');
    while (FTSENT* entry = ::fts_read(tree)) {
        if (entry->fts_level == FTS_ROOTLEVEL)
            continue;
        switch (entry->fts_info) {
        case FTS_DP: // the post-order visit of a folder
        case FTS_NS: // attributes not readable
        case FTS_ERR:
            continue;
        default:
            break;
        }
        if (!entry->fts_statp)
            continue;
        // The element relative to the dropped folder, appended to the source URL as path components.
        const QString path = QString::fromLocal8Bit(QByteArrayView(entry->fts_path, entry->fts_pathlen));
        const QString itemPath =
            path.startsWith(rootWithSlash) ? path : rootWithSlash + path; // the walk gives paths below the root
        append(url, itemPath, *entry->fts_statp, basePrefix, items, totalSize, count);
    }
    ::fts_close(tree);
}

std::optional<QString> Hasher::sha256(const QUrl& url)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        Logger::log(QStringLiteral("Error hashing file: ") + file.errorString());
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        Logger::log(QStringLiteral("Error hashing file: ") + file.errorString());
        return std::nullopt;
    }
    return QString::fromLatin1(hash.result().toHex());
}
