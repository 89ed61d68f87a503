#include "Transfer/FileGatherer.h"

#include "Model/LocalPath.h"
#include "Platform/FileDescriptors.h"
#include "Services/Logger.h"
#include "Transfer/ContentMover.h"
#include "Transfer/DirectoryWalker.h"
#include "Transfer/TemporaryFiles.h"
#include "Transfer/TransferPaths.h"
#include "Transfer/TransferPool.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where `path` goes on after the leading `prefix` (the base path and its "/"); 0 when it does not begin with it.
qsizetype relativeAt(const QString& path, const QString& prefix)
{
    return path.startsWith(prefix) ? prefix.size() : 0;
}

void append(const QUrl& source, const QString& path, const char* encoded, const struct stat& own, quint64 mount,
            const QString& basePrefix, QList<GatheredItem>& items, qint64& totalSize, int& count)
{
    auto size = static_cast<qint64>(own.st_size);
    qint64 stored = ContentMover::mayHoldHoles(own) ? static_cast<qint64>(own.st_blocks) * 512 : -1;
    if (S_ISLNK(own.st_mode)) {
        // A link to a file is copied through: the file's size is what it needs.
        struct stat target {};
        if (::stat(encoded, &target) == 0 && S_ISREG(target.st_mode)) {
            size = target.st_size;
            stored = ContentMover::mayHoldHoles(target) ? static_cast<qint64>(target.st_blocks) * 512 : -1;
        }
    }
    totalSize += size;
    items.append(GatheredItem{count, own.st_mode, source, path, relativeAt(path, basePrefix), size, own.st_dev,
                              own.st_ino, stored, mount});
    ++count;
}

void note(QList<GatherError>* errors, const QString& path, const QString& message)
{
    if (errors)
        errors->append({path, message});
}

} // namespace

void FileGatherer::gather(const QUrl& url, const QString& basePath, QList<GatheredItem>& items, qint64& totalSize,
                          int& count, QList<GatherError>* errors, bool followLink, bool removeLeftovers)
{
    const QString rootPath = localPath(url);
    if (rootPath.isEmpty())
        return;
    const QByteArray rootName = pathBytes(rootPath);
    const QString basePrefix = basePath + QLatin1Char('/');
    struct stat info {};
    if ((followLink ? ::stat(rootName.constData(), &info) : ::lstat(rootName.constData(), &info)) != 0) {
        note(errors, rootPath, errnoText(errno)); // nothing there, a dangling link, a path too long
        return;
    }

    if (!S_ISDIR(info.st_mode)) {
        struct stat own {};
        quint64 mount = 0;
        if (const int error = TransferPaths::statAt(AT_FDCWD, rootName.constData(), AT_SYMLINK_NOFOLLOW, own, mount)) {
            note(errors, rootPath, errnoText(error));
            return;
        }
        append(url, rootPath, rootName.constData(), own, mount, basePrefix, items, totalSize, count);
        return;
    }

    // Pre-order walk that reads each entry's own attributes and does not walk into links to folders; the dropped
    // folder itself is followed when it is a link.
    DirectoryWalker walker(TransferPool::helpers());
    const int listing = walker.walk(rootName, [&](const DirectoryWalker::Entry& entry) {
        // Every byte kept: a name that is not UTF-8 is copied as it is.
        const QString itemPath = pathFromBytes(entry.path);
        if (!entry.info) {
            note(errors, itemPath, errnoText(entry.error));
            return;
        }
        if (entry.name.startsWith('.') && entry.name.endsWith(".part")) {
            const TemporaryFiles::State state = TemporaryFiles::stateOf(entry.name);
            if (state == TemporaryFiles::State::Left && removeLeftovers)
                TemporaryFiles::removeLeftover(entry.path.toByteArray());
            if (state != TemporaryFiles::State::NotOurs)
                return; // a copy under way, or what a copy that died left: never the user's file
        }
        append(url, itemPath, entry.path.data(), *entry.info, entry.mount, basePrefix, items, totalSize, count);
        if (entry.error != 0 && errors) // a folder that cannot be listed: one item, with its error
            errors->append({itemPath, errnoText(entry.error), items.last().index});
    });
    if (listing != 0)
        note(errors, rootPath, errnoText(listing));
}
std::optional<QString> Hasher::sha256(const QUrl& url)
{
    // Opened by its bytes: QFile would spell a name that is not UTF-8 otherwise.
    const int fd = ::open(pathBytes(localPath(url)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Logger::warning(QStringLiteral("Error hashing file: ") + errnoText(errno));
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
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
