#include "Transfer/TransferRun.h"

#include "Platform/Paths/LocalPath.h"
#include "Platform/Paths/UrlText.h"
#include "Services/Logger.h"
#include "Services/Sandbox.h"
#include "Transfer/FileGatherer.h"
#include "Transfer/TemporaryFiles.h"
#include "Transfer/TransferPaths.h"
#include "Transfer/TransferSink.h"

#include <QDir>
#include <QHash>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace TransferPaths;

namespace {

// The change that shows renamed files done, for the job's GUI thread.
std::function<void()> showMoved(TransferSink* job, std::vector<MovedFile> files)
{
    return [job, files = std::move(files)] { job->applyMoved(files); };
}

} // namespace

bool TransferRun::renames(const GatheredItem& item) const
{
    // Within one mount: two mounts of one file system (a bind mount) show the same device, but rename() answers EXDEV
    // between them, and the item is copied.
    return m_state.move && m_state.destinationDevice && item.device == *m_state.destinationDevice
           && (item.mount == 0 || m_state.destinationMount == 0 || item.mount == m_state.destinationMount);
}

namespace {

qint64 wholeBlocks(qint64 bytes, qint64 blockSize)
{
    return (qMax<qint64>(bytes, 0) + blockSize - 1) / blockSize;
}

} // namespace

void TransferRun::SpaceNeeded::Names::add(QStringView name)
{
    ++count;
    // ext4: a head of 8 bytes and the name in steps of 4. exFAT: a set of 32-byte entries, two and one for each 15
    // characters of the name.
    ext4 += (8 + pathBytes(name.toString()).size() + 3) / 4 * 4;
    exfat += 32 * (2 + (name.size() + 14) / 15);
}

void TransferRun::SpaceNeeded::addFile(qint64 size)
{
    bytes += wholeBlocks(size, blockSize) * blockSize;
    ++entries;
}

void TransferRun::SpaceNeeded::addFolder()
{
    ++entries;
    // A folder of tmpfs takes no block; elsewhere it takes one at least (what its names take beyond: addNames()).
    if (kind != FileSystemKind::Tmpfs)
        bytes += blockSize;
}

void TransferRun::SpaceNeeded::addNames(const Names& names, bool made)
{
    switch (kind) {
    case FileSystemKind::Tmpfs:
        return; // names take no block
    case FileSystemKind::Ext4: {
        // A new folder's block holds "." and ".." (12 bytes each) and a checksum tail (12). A folder of more blocks is
        // indexed: its first block holds the index, and its names lie in blocks that a split leaves half full. Names
        // added to a folder that is there already may need a block for an index too.
        constexpr qint64 kTail = 12;
        if (made && names.ext4 <= blockSize - 24 - kTail)
            return;
        bytes += (wholeBlocks(2 * names.ext4, blockSize - kTail) + (made ? 0 : 1)) * blockSize;
        return;
    }
    case FileSystemKind::Exfat: {
        // A folder's entry sets fill its clusters; a new folder's first cluster is counted with it.
        const qint64 clusters = wholeBlocks(names.exfat, blockSize);
        bytes += (made ? qMax<qint64>(clusters - 1, 0) : clusters) * blockSize;
        return;
    }
    case FileSystemKind::Other:
        break;
    }
    // Elsewhere it can only be guessed: the most of the common file systems (exFAT, ext4 with blocks split half full),
    // besides the block counted with a new folder.
    bytes += wholeBlocks(qMax(names.exfat, 2 * names.ext4), blockSize) * blockSize;
}

TransferRun::SpaceNeeded TransferRun::spaceToCopy(const Gathered& gathered, qint64 blockSize, FileSystemKind kind) const
{
    SpaceNeeded needed;
    needed.kind = kind;
    needed.blockSize = qMax<qint64>(blockSize, 1);
    // The names each folder at the destination takes, by the folder's path below the destination (the destination
    // itself: empty).
    QHash<QStringView, SpaceNeeded::Names> names;
    const auto takes = [&names](QStringView relative) {
        const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
        names[slash < 0 ? QStringView() : relative.first(slash)].add(relative.sliced(slash + 1));
    };
    for (const SourceRange& range : gathered.ranges) {
        if (range.renamed)
            continue; // moved whole already: nothing of it is copied
        if (range.folder && (range.first == range.end || !renames(gathered.items[range.first]))) {
            // The dropped folder itself, made at the destination as its items go there.
            needed.addFolder();
            takes(lastComponent(QDir::cleanPath(range.path)));
        }
        for (int i = range.first; i < range.end; ++i) {
            const GatheredItem& item = gathered.items[i];
            if (renames(item))
                continue;
            if (S_ISDIR(item.mode))
                needed.addFolder();
            else
                needed.addFile(item.stored >= 0 ? item.stored : item.size); // holes are not written
            takes(item.relativePath());
        }
    }
    // Every folder but the destination is one the job makes (or merges into: counted as made).
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        needed.addNames(it.value(), !it.key().isEmpty());
    return needed;
}

namespace {

// Whether the folder at `path` holds anything (a folder that cannot be read counts as holding something).
bool holdsEntries(const QByteArray& path)
{
    DIR* folder = ::opendir(path.constData());
    if (!folder)
        return true;
    bool any = false;
    while (const dirent* entry = ::readdir(folder)) {
        const char* name = entry->d_name;
        if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))) {
            any = true;
            break;
        }
    }
    ::closedir(folder);
    return any;
}

} // namespace

std::optional<QString> TransferRun::wholeRenameTarget(const QString& source) const
{
    // Only a folder itself (not a link to one), spelled clean, whose items could meet no other source's; an empty one
    // is a job with nothing to transfer, as ever.
    if (!m_state.move || m_state.destinationsCanMeet || !m_state.destinationDevice
        || (source != QDir::cleanPath(source) && source != QDir::cleanPath(source) + QLatin1Char('/')))
        return std::nullopt;
    const QByteArray from = pathBytes(QDir::cleanPath(source));
    struct stat own {};
    quint64 mount = 0;
    if (TransferPaths::statAt(AT_FDCWD, from.constData(), AT_SYMLINK_NOFOLLOW, own, mount) != 0 || !S_ISDIR(own.st_mode)
        || own.st_dev != *m_state.destinationDevice
        || (mount != 0 && m_state.destinationMount != 0 && mount != m_state.destinationMount) || !holdsEntries(from))
        return std::nullopt;
    const DestinationFolders::Handle root = m_folders->root();
    const QString name = lastComponent(QDir::cleanPath(source));
    struct stat there {};
    if (!root || m_ops->lstatAt(root->fd, pathBytes(name).constData(), &there).error != ENOENT)
        return std::nullopt; // a folder of that name is there: merged item by item
    return QDir::cleanPath(m_state.destinationFolder + name);
}

bool TransferRun::gatherRenamed(const QString& sourcePath, const QString& destination, Gathered& out)
{
    const std::optional<QString> target = wholeRenameTarget(sourcePath);
    SysResult moved = SysResult::failure(EXDEV);
    if (target) {
        Sandbox::shared().accessLocalPath(*target, [&](const SandboxAccessResult&) {
            // Into the destination folder held open; its name is the job's from now on.
            const DestinationFolders::Handle root = m_folders->root();
            if (m_folders->placement(root) != DestinationFolders::Placement::InPlace)
                return; // item by item, each of which says so
            const QByteArray name = pathBytes(lastComponent(*target));
            moved = m_ops->moveEntryAt(pathBytes(QDir::cleanPath(sourcePath)).constData(), root->fd, name.constData(),
                                       false);
            if (moved.ok())
                m_folders->names().claim(root->relative, name);
        });
    }
    if (!moved.ok()) {
        // Made meanwhile at the destination, another file system after all, ...: item by item, as any source.
        const qint64 before = spaceToCopy(out, 1).entries;
        gatherSource(sourcePath, destination, out);
        return spaceToCopy(out, 1).entries == before;
    }
    // Read at its new place, for the report and the counters, straight into its record and its progress. It went
    // with all it holds, whatever of it cannot be read: that is only logged.
    TransferReportSource source;
    source.name = lastComponent(standardizedPath(sourcePath));
    source.path = fileUrlText(sourcePath);
    source.valid = true;
    m_report->sources.append(source);
    RenamedFolder renamed;
    QString base = parentPath(QDir::cleanPath(sourcePath));
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // The source was spelled clean, so its items' relative paths are clean too: each goes below the clean
    // destination folder as it stands.
    QString folder = QDir::cleanPath(m_state.destinationFolder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    renamed.record.sourceFolderText = fileUrlText(base);
    renamed.record.destinationFolderText = fileUrlText(folder);
    renamed.record.validation = m_state.validation;
    const qsizetype below = pathBytes(folder).size(); // where an entry's path below the destination folder begins
    int index = out.count();
    const auto unread = [](QByteArrayView path, int error) {
        Logger::warning(errnoText(error) + QStringLiteral(": ") + pathFromBytes(path));
    };
    const int listing = FileGatherer::walk(pathBytes(*target), true, [&](const FileGatherer::Entry& entry) {
        if (!entry.info) {
            unread(entry.path, entry.error);
            return;
        }
        out.totalSize += entry.size;
        const bool isFolder = S_ISDIR(entry.info->st_mode);
        renamed.record.append(entry.path.sliced(below), isFolder);
        if (!isFolder)
            renamed.progress.push_back({index, pathFromBytes(entry.name), entry.size});
        ++index;
        if (entry.error != 0) // a folder that cannot be listed
            unread(entry.path, entry.error);
    });
    if (listing != 0)
        unread(pathBytes(*target), listing);
    const int first = static_cast<int>(out.items.size());
    out.renamedItems += index - out.count();
    out.renamed.push_back(std::move(renamed));
    out.ranges.append({sourcePath, first, first, true});
    return true;
}

void TransferRun::recordRenamed(RenamedFolder& renamed)
{
    handOverBatches();
    renamed.record.position = m_report->entries.size();
    m_report->renamed.append(std::move(renamed.record));
    // Shown at once: the job's counters catch up with a whole folder in one step.
    post(showMoved(m_job, std::move(renamed.progress)), true);
}

bool TransferRun::moveByRename(Pending& p)
{
    FolderState state = FolderState::Failed;
    SysResult moved = SysResult::failure(EXDEV);
    std::optional<QString> refused;
    Sandbox::shared().accessLocalPath(p.destPath, [&](const SandboxAccessResult&) {
        DestinationFolders::Handle folder;
        state = ensureFolder(parentPath(p.destPath), nullptr, &folder);
        if (state != FolderState::Ready)
            return; // the copy way says why
        if (m_folders->placement(folder) != DestinationFolders::Placement::InPlace)
            return;
        const QByteArray from = pathBytes(p.sourcePath);
        const QByteArray to = pathBytes(lastComponent(p.destPath));
        // Claimed before it is taken, as a copy's name is.
        DestinationNames& names = m_folders->names();
        names.claim(folder->relative, to);
        struct stat there {};
        if (!m_ops->lstatAt(folder->fd, to.constData(), &there).ok()) {
            moved = m_ops->moveEntryAt(from.constData(), folder->fd, to.constData(), false);
        } else if (!S_ISDIR(there.st_mode)
                   && !(Identity{there.st_dev, there.st_ino} == Identity{p.item->device, p.item->inode})
                   && !names.namesEarlier(folder->relative, to, folder->fd, true)) {
            // (A folder in the way, the source itself under another name, or a file this job put there: the copy way
            // refuses each and says why.)
            refused = leadsTo(p, there) ? std::optional(DestinationFolders::text(FolderState::IsSource))
                                        : replaceRefusal(folder->fd, to.constData(), there);
            if (!refused)
                moved = m_ops->moveEntryAt(from.constData(), folder->fd, to.constData(), true);
        }
        if (!moved.ok())
            names.release(folder->relative, to); // the copy way claims it again, or the item keeps its source
    });
    if (refused) {
        // Kept as it is, and so is the source.
        p.entry.copyResult = CopyResult::error(*refused);
        Logger::log(*refused + QStringLiteral(": ") + p.entry.destPath);
        finishItem(p);
        return true;
    }
    if (!moved.ok())
        return false;
    recordMoved(p.entry);
    post(showMoved(m_job, {{p.item->index, p.entry.name, p.item->size}}));
    m_report->entries.append(std::move(p.entry));
    return true;
}

void TransferRun::moveLinkAcross(Pending& p)
{
    const QByteArray from = pathBytes(p.sourcePath);
    const QByteArray to = pathBytes(lastComponent(p.destPath));
    QString failure;
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(from.constData(), target.data(), static_cast<size_t>(target.size()));
    if (length < 0)
        failure = errnoText(errno);
    else
        target.truncate(length);
    FolderState state = FolderState::Ready;
    int folderError = 0;
    if (failure.isEmpty()) {
        Sandbox::shared().accessLocalPath(p.destPath, [&](const SandboxAccessResult&) {
            DestinationFolders::Handle folder;
            state = ensureFolder(parentPath(p.destPath), &folderError, &folder);
            if (state != FolderState::Ready)
                return;
            state = placedState(folder, &folderError);
            if (state != FolderState::Ready)
                return;
            const int at = folder->fd;
            DestinationNames& names = m_folders->names();
            names.claim(folder->relative, to); // before it is taken, as a copy's name is
            const QByteArray temporary = TemporaryFiles::nameFor(to);
            if (::symlinkat(target.constData(), at, temporary.constData()) != 0) {
                failure = errnoText(errno);
                return;
            }
            SysResult named = m_ops->renameAt(at, temporary.constData(), to.constData(), false);
            struct stat there {};
            const bool occupied = !named.ok() && m_ops->lstatAt(at, to.constData(), &there).ok();
            if (occupied) {
                // Replaced as a copy would replace it; never a folder, a file this job put there, the file the link
                // leads to or one the user may not write.
                const auto refused = S_ISDIR(there.st_mode) ? std::optional<QString>(errnoText(EISDIR))
                                     : names.namesEarlier(folder->relative, to, at, true)
                                         ? std::optional(DestinationFolders::text(FolderState::SameDestination))
                                     : leadsTo(p, there)
                                         ? std::optional(DestinationFolders::text(FolderState::IsSource))
                                         : replaceRefusal(at, to.constData(), there);
                named = refused ? SysResult::failure(EEXIST)
                                : m_ops->renameAt(at, temporary.constData(), to.constData(), true);
                if (refused)
                    failure = *refused;
            } else if (!named.ok() && (named.error == EINVAL || named.error == ENOSYS || named.error == EOPNOTSUPP)) {
                named = m_ops->renameAt(at, temporary.constData(), to.constData(), true);
            }
            if (!named.ok()) {
                if (failure.isEmpty())
                    failure = errnoText(named.error);
                m_ops->unlinkAt(at, temporary.constData());
            }
        });
    }
    if (state != FolderState::Ready)
        failure = folderFailure(state, QStringLiteral("destFile is nil"), folderError);
    if (!failure.isEmpty()) {
        p.entry.copyResult = CopyResult::error(failure);
        Logger::log(failure + QStringLiteral(": ") + p.entry.sourcePath);
        m_state.allCopied = false;
    } else {
        p.entry.copyResult = CopyResult::done();
    }
    // Checked as any copy: the two links' sizes are the lengths of what they point to. A link not made is not.
    if (failure.isEmpty()) {
        p.entry.validationType = m_state.validation;
        p.entry.validationResult = validatePaths(p.sourcePath, p.destPath, p.destPath, m_state.validation, {});
        if (!p.entry.validationResult)
            m_state.allVerified = false;
    }
    if (failure.isEmpty() && p.entry.validationResult) {
        if (removeItem(p.item->path) == 0)
            p.entry.removed = true;
        else
            m_state.allRemoved = false;
    }
    m_report->entries.append(std::move(p.entry));
}

void TransferRun::recordMoved(TransferReportEntry& entry) const
{
    // The very file under its new name: nothing to check it against but itself.
    entry.copyResult = CopyResult::done();
    entry.validationType = m_state.validation;
    entry.validationResult = true;
    entry.removed = true;
}

bool TransferRun::leadsTo(const Pending& p, const struct stat& there)
{
    return S_ISLNK(p.ownMode) && identityOf(p.sourcePath, true) == Identity{there.st_dev, there.st_ino};
}

std::optional<QString> TransferRun::replaceRefusal(int folder, const char* name, const struct stat& there) const
{
    if (S_ISLNK(there.st_mode))
        return std::nullopt; // the link itself is replaced, not what it points to
    const SysResult may = m_ops->mayWriteAt(folder, name);
    if (!may.ok() && (may.error == EACCES || may.error == EPERM))
        return errnoText(may.error);
    return std::nullopt;
}
