#include "Transfer/FileGatherer.h"

#include "Platform/FileDescriptors.h"
#include "Platform/Paths/LocalPath.h"
#include "Platform/Paths/UrlText.h"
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
#include <tuple>
#include <unistd.h>
#include <utility>

namespace {

// Where `path` goes on after the leading `prefix` (the base path and its "/"); 0 when it does not begin with it.
qsizetype relativeAt(const QString& path, const QString& prefix)
{
    return path.startsWith(prefix) ? prefix.size() : 0;
}

// What a copy of the entry at `encoded` (whose own attributes are `own`) writes, and the bytes its data takes when it
// may hold holes (-1 otherwise).
std::pair<qint64, qint64> copiedSize(const struct stat& own, const char* encoded)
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
    return {size, stored};
}

void append(const QString& source, const QString& path, const struct stat& own, quint64 mount, qint64 size,
            qint64 stored, const QString& basePrefix, QList<GatheredItem>& items, qint64& totalSize, int& count)
{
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

void FileGatherer::gather(const QString& sourcePath, const QString& basePath, QList<GatheredItem>& items,
                          qint64& totalSize, int& count, QList<GatherError>* errors, bool followLink,
                          bool removeLeftovers)
{
    const QString& rootPath = sourcePath;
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
        const auto [size, stored] = copiedSize(own, rootName.constData());
        append(sourcePath, rootPath, own, mount, size, stored, basePrefix, items, totalSize, count);
        return;
    }

    const int listing = walk(rootName, removeLeftovers, [&](const Entry& entry) {
        // Every byte kept: a name that is not UTF-8 is copied as it is.
        const QString itemPath = pathFromBytes(entry.path);
        if (!entry.info) {
            note(errors, itemPath, errnoText(entry.error));
            return;
        }
        append(sourcePath, itemPath, *entry.info, entry.mount, entry.size, entry.stored, basePrefix, items, totalSize,
               count);
        if (entry.error != 0 && errors) // a folder that cannot be listed: one item, with its error
            errors->append({itemPath, errnoText(entry.error), items.last().index});
    });
    if (listing != 0)
        note(errors, rootPath, errnoText(listing));
}

int FileGatherer::walk(const QByteArray& root, bool removeLeftovers, const std::function<void(const Entry&)>& visit)
{
    // Pre-order walk that reads each entry's own attributes and does not walk into links to folders; the root itself
    // is followed when it is a link.
    DirectoryWalker walker(TransferPool::helpers());
    return walker.walk(root, [&](const DirectoryWalker::Entry& walked) {
        if (walked.info && walked.name.startsWith('.') && walked.name.endsWith(".part")) {
            const TemporaryFiles::State state = TemporaryFiles::stateOf(walked.name);
            if ((state == TemporaryFiles::State::Left || state == TemporaryFiles::State::Unproven) && removeLeftovers)
                TemporaryFiles::removeLeftover(walked.path.toByteArray());
            if (state != TemporaryFiles::State::NotOurs)
                return; // a copy under way, or what a copy that died left: never the user's file
        }
        Entry entry{walked.path, walked.name, walked.info, walked.mount, walked.error};
        if (walked.info)
            std::tie(entry.size, entry.stored) = copiedSize(*walked.info, walked.path.data());
        visit(entry);
    });
}

std::optional<QString> Hasher::sha256(const QString& path)
{
    // Opened by its bytes: QFile would spell a name that is not UTF-8 otherwise.
    const int fd = ::open(pathBytes(path).constData(), O_RDONLY | O_CLOEXEC);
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
