#include "Transfer/FileGatherer.h"

#include "Platform/FileDescriptors.h"
#include "Services/Logger.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fts.h>
#include <sys/stat.h>

namespace {

const QString kNotText = QStringLiteral("Name is not valid UTF-8");

// `path` without the leading `prefix` (the base path and its "/"); whole when it does not begin with it.
QString relativeTo(const QString& path, const QString& prefix)
{
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

void append(const QUrl& source, const QString& path, const char* encoded, const struct stat& own,
            const QString& basePrefix, QList<GatheredItem>& items, qint64& totalSize, int& count)
{
    auto size = static_cast<qint64>(own.st_size);
    if (S_ISLNK(own.st_mode)) {
        // A link to a file is copied through: the file's size is what it needs.
        struct stat target {};
        if (::stat(encoded, &target) == 0 && S_ISREG(target.st_mode))
            size = target.st_size;
    }
    totalSize += size;
    items.append(
        GatheredItem{count, source, relativeTo(path, basePrefix), size, path, own.st_mode, own.st_dev, own.st_ino});
    ++count;
}

void note(QList<GatherError>* errors, const QString& path, const QString& message)
{
    if (errors)
        errors->append({path, message});
}

// The name as text, or nothing when its bytes are not UTF-8 (the text would name another file).
std::optional<QString> decoded(QByteArrayView bytes)
{
    QString text = QString::fromLocal8Bit(bytes);
    if (text.contains(QChar::ReplacementCharacter) && QFile::encodeName(text) != bytes)
        return std::nullopt;
    return text;
}

} // namespace

bool FileGatherer::isTemporaryName(QByteArrayView name)
{
    static const QByteArrayView tag(".quillmarsh-");
    static const QByteArrayView suffix(".part");
    if (!name.startsWith('.') || !name.endsWith(suffix))
        return false;
    const qsizetype at = name.lastIndexOf(tag);
    if (at < 0)
        return false;
    const QByteArrayView hex = name.sliced(at + tag.size(), name.size() - at - tag.size() - suffix.size());
    return !hex.isEmpty() && std::all_of(hex.begin(), hex.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

void FileGatherer::gather(const QUrl& url, const QString& basePath, QList<GatheredItem>& items, qint64& totalSize,
                          int& count, QList<GatherError>* errors)
{
    const QString rootPath = url.toLocalFile();
    if (rootPath.isEmpty())
        return;
    const QByteArray rootName = QFile::encodeName(rootPath);
    const QString basePrefix = basePath + QLatin1Char('/');
    struct stat info {};
    if (::stat(rootName.constData(), &info) != 0) {
        note(errors, rootPath, errnoText(errno)); // nothing there, a dangling link, a path too long
        return;
    }

    if (!S_ISDIR(info.st_mode)) {
        struct stat own {};
        if (::lstat(rootName.constData(), &own) != 0) {
            note(errors, rootPath, errnoText(errno));
            return;
        }
        append(url, rootPath, rootName.constData(), own, basePrefix, items, totalSize, count);
        return;
    }

    // Pre-order walk that reads each entry's own attributes and does not walk into links to folders; the dropped
    // folder itself is followed when it is a link.
    char* roots[] = {const_cast<char*>(rootName.constData()), nullptr};
    FTS* tree = ::fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR | FTS_COMFOLLOW, nullptr);
    if (!tree) {
        note(errors, rootPath, errnoText(errno));
        return;
    }
    const QString rootWithSlash = rootPath.endsWith(QLatin1Char('/')) ? rootPath : rootPath + QLatin1Char('/');
    while (FTSENT* entry = ::fts_read(tree)) {
        const QByteArrayView bytes(entry->fts_path, entry->fts_pathlen);
        const std::optional<QString> path = decoded(bytes);
        const QString shown = path.value_or(QString::fromLocal8Bit(bytes));
        const QString itemPath = shown.startsWith(rootWithSlash) ? shown : rootWithSlash + shown;
        if (entry->fts_info == FTS_DP)
            continue; // the post-order visit of a folder
        if (entry->fts_level == FTS_ROOTLEVEL) {
            if (entry->fts_info == FTS_DNR || entry->fts_info == FTS_ERR)
                note(errors, rootPath, errnoText(entry->fts_errno));
            continue;
        }
        if (!path) {
            note(errors, itemPath, kNotText);
            ::fts_set(tree, entry, FTS_SKIP);
            continue;
        }
        if (entry->fts_info == FTS_NS || entry->fts_info == FTS_ERR || !entry->fts_statp) {
            note(errors, itemPath, errnoText(entry->fts_errno ? entry->fts_errno : EIO));
            continue;
        }
        if (S_ISREG(entry->fts_statp->st_mode) && isTemporaryName(QByteArrayView(entry->fts_name, entry->fts_namelen)))
            continue; // what an unfinished copy left behind
        append(url, itemPath, entry->fts_path, *entry->fts_statp, basePrefix, items, totalSize, count);
        if (entry->fts_info == FTS_DNR)
            note(errors, itemPath, errnoText(entry->fts_errno));
    }
    ::fts_close(tree);
}
std::optional<QString> Hasher::sha256(const QUrl& url)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        Logger::warning(QStringLiteral("Error hashing file: ") + file.errorString());
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        Logger::warning(QStringLiteral("Error hashing file: ") + file.errorString());
        return std::nullopt;
    }
    return QString::fromLatin1(hash.result().toHex());
}
