#include "Transfer/TransferRun.h"

#include "Platform/Paths/LocalPath.h"
#include "Platform/Paths/UrlText.h"
#include "Services/Logger.h"
#include "Services/Sandbox.h"
#include "Transfer/FileGatherer.h"
#include "Transfer/TransferPaths.h"
#include "Transfer/TransferPool.h"
#include "Transfer/TransferPublisher.h"
#include "Transfer/TransferSink.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

using namespace TransferPaths;

QString appendingPath(const QString& folder, QStringView relativePath)
{
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path.append(relativePath);
}

TransferRun::TransferRun(TransferSink* job, std::shared_ptr<TransferPublisher> publisher,
                         std::shared_ptr<TransferReport> report, std::shared_ptr<FileDescriptorOps> ops, bool debug)
    : m_job(job), m_publisher(std::move(publisher)), m_report(std::move(report)),
      m_ops(ops ? std::move(ops) : posixFileDescriptorOps()), m_debug(debug)
{
}

void TransferRun::post(std::function<void()> fn, bool urgent)
{
    if (m_publisher)
        m_publisher->post(std::move(fn), urgent);
}

TransferWorkerResult TransferRun::finishJob(TransferWorkerResult result, bool raiseError, SourceRefusal refusal)
{
    TransferSink* job = m_job;
    post([job, result, raiseError, refusal] { job->applyFinish(result, raiseError, refusal); }, true);
    return result;
}

TransferWorkerResult TransferRun::run(const QStringList& sources, const QString& destination, DragOperation operation,
                                      TransferWorkerValidationType validation)
{
    m_state.move = operation == DragOperation::move;
    m_state.validation = validation;
    m_state.destinationFolder = destination;
    if (!m_state.destinationFolder.endsWith(QLatin1Char('/')))
        m_state.destinationFolder += QLatin1Char('/');
    m_folders = std::make_unique<DestinationFolders>(QDir::cleanPath(m_state.destinationFolder));
    const QString standardizedDestination = standardizedPath(destination);
    QStringList validSources;
    for (const QString& source : sources) {
        if (isValidSource(source, standardizedDestination))
            validSources.append(source);
    }

    // The items of one clean source have destinations of their own below its name, so only sources that share a
    // name (or are spelled unclean) can meet.
    m_state.destinationsCanMeet = sourcesCanShareDestinations(validSources);
    if (m_state.move) {
        struct stat info {};
        quint64 mount = 0;
        if (statAt(AT_FDCWD, pathBytes(destination).constData(), 0, info, mount) == 0) {
            m_state.destinationDevice = info.st_dev;
            m_state.destinationMount = mount;
        }
    }
    QStringList whole;
    Gathered gathered = gatherSources(validSources, standardizedDestination, whole);
    if (gathered.items.isEmpty() && whole.isEmpty()) {
        recordGatherErrors(gathered.errors);
        m_report->dump();
        return finishJob(TransferWorkerResult::Empty, false, commonRefusal(sources.size()));
    }
    m_report->totalSize = gathered.totalSize;
    post(
        [job = m_job, n = qint64(gathered.items.size()), total = gathered.totalSize] { job->applyGathered(n, total); });
    if (const auto stopped = checkFreeSpace(gathered, destination))
        return *stopped;
    // Only now the folders that go whole: a job refused moves nothing.
    const int counted = gathered.count();
    bool allCounted = true;
    for (const QString& source : std::as_const(whole))
        allCounted = gatherRenamed(source, standardizedDestination, gathered) && allCounted;
    if (gathered.count() != counted) {
        post([job = m_job, n = qint64(gathered.count() - counted), total = gathered.totalSize] {
            job->applyGathered(n, total);
        });
    }
    if (gathered.count() == 0) {
        recordGatherErrors(gathered.errors);
        m_report->dump();
        return finishJob(TransferWorkerResult::Empty, false, commonRefusal(sources.size()));
    }
    m_report->totalSize = gathered.totalSize;
    // A folder that could not be renamed after all is copied: its bytes are counted too.
    if (!allCounted) {
        if (const auto stopped = checkFreeSpace(gathered, destination))
            return *stopped;
    }

    m_state.validation = validation;
    recordGatherErrors(gathered.errors);
    makeEmptyFolders(gathered.emptyFolders);
    transferSources(gathered);
    m_folders->finish();

    // What the end needs of the items: the folders of each moved source still there, to remove once emptied. The
    // rest goes before the report is written out, whose lines take its room.
    QList<std::pair<QString, QStringList>> emptied;
    if (m_state.move && m_state.success()) {
        for (const SourceRange& range : gathered.ranges) {
            if (!range.renamed && isFolder(range.path, false))
                emptied.append({range.path, foldersOf(gathered.items, range.first, range.end)});
        }
    }
    gathered = {};

    for (const auto& [source, folders] : emptied)
        removeEmptiedFolders(folders, source);
    m_report->dump();
    const TransferWorkerResult result = m_state.success() ? TransferWorkerResult::Done : TransferWorkerResult::Error;
    return finishJob(result, result != TransferWorkerResult::Done);
}

TransferRun::Gathered TransferRun::gatherSources(const QStringList& validSources, const QString& destination,
                                                 QStringList& whole)
{
    Gathered out;
    for (const QString& source : validSources) {
        if (wholeRenameTarget(source))
            whole.append(source);
        else
            gatherSource(source, destination, out);
    }
    return out;
}

// The identities of the sources' folders are kept: nothing is ever written into one of them.
void TransferRun::gatherSource(const QString& source, const QString& destination, Gathered& out)
{
    const int first = static_cast<int>(out.items.size());
    int count = out.count();
    const qint64 sizeBefore = out.totalSize;
    QString basePath = parentPath(standardizedPath(source));
    if (basePath.size() > 1 && basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    // A move never takes files out of a folder that was not dropped: a dropped link moves as a link.
    // A move empties the folders it takes from: what dead copies left there goes too.
    FileGatherer::gather(source, basePath == QLatin1String("/") ? QString() : basePath, out.items, out.totalSize, count,
                         &out.errors, !m_state.move, m_state.move);
    const int end = static_cast<int>(out.items.size());
    if (holdsDestination(source, out.items, first, destination)) {
        out.items.resize(first);
        out.totalSize = sizeBefore;
        return;
    }
    TransferReportSource record;
    record.name = lastComponent(standardizedPath(source));
    record.path = fileUrlText(source);
    record.valid = true;
    m_report->sources.append(record);
    out.ranges.append({source, first, end, false});
    const QString& root = source;
    if (struct stat own{}; ::stat(pathBytes(root).constData(), &own) == 0 && S_ISDIR(own.st_mode)) {
        out.ranges.last().folder = true;
        m_folders->addSourceFolder({own.st_dev, own.st_ino});
        m_folders->giveMode(QDir::cleanPath(m_state.destinationFolder + lastComponent(QDir::cleanPath(root))),
                            own.st_mode);
        if (first == end)
            out.emptyFolders.append(root);
    }
    for (int i = first; i < end; ++i) {
        if (S_ISDIR(out.items[i].mode))
            m_folders->addSourceFolder({out.items[i].device, out.items[i].inode});
    }
}

// Sources and entries that could not be gathered: each an item in error.
void TransferRun::recordGatherErrors(const QList<GatherError>& errors)
{
    for (const GatherError& error : errors) {
        m_state.allGathered = false;
        if (error.item >= 0) {
            // A folder that could not be listed: its own entry says so.
            m_unlisted.insert(error.item, error.message);
            Logger::warning(error.message + QStringLiteral(": ") + error.path);
            continue;
        }
        TransferReportEntry entry;
        entry.name = lastComponent(error.path);
        entry.sourcePath = fileUrlText(error.path);
        entry.copyResult = CopyResult::error(error.message);
        m_report->entries.append(std::move(entry));
        Logger::warning(error.message + QStringLiteral(": ") + error.path);
    }
}

// A folder source that holds nothing is made at the destination as its items would have made it.
void TransferRun::makeEmptyFolders(const QStringList& sources)
{
    for (const QString& source : sources) {
        Pending p;
        p.sourcePath = source;
        p.destPath = QDir::cleanPath(m_state.destinationFolder + lastComponent(QDir::cleanPath(source)));
        p.entry.name = lastComponent(QDir::cleanPath(source));
        p.entry.sourcePath = fileUrlText(p.sourcePath);
        p.entry.destPath = fileUrlText(p.destPath);
        makeFolder(p);
    }
}

std::optional<TransferWorkerResult> TransferRun::checkFreeSpace(const Gathered& gathered, const QString& destination)
{
    switch (hasEnoughDiskSpace(gathered, destination)) {
    case DiskSpace::Enough:
        return std::nullopt;
    case DiskSpace::NotEnough:
        return finishJob(TransferWorkerResult::NotEnoughDiskSpace, true);
    case DiskSpace::Unreadable:
        finishJob(TransferWorkerResult::CouldNotDetermineDiskSpace, true);
        return TransferWorkerResult::Error; // the job says why; its caller hears of an error
    }
    return std::nullopt;
}

// One source after another: a moved folder whose name is free at the destination is renamed whole, every other
// source item by item.
void TransferRun::transferSources(Gathered& gathered)
{
    m_report->entries.reserve(m_report->entries.size() + gathered.items.size());
    m_helpers = m_ops == posixFileDescriptorOps() && m_state.validation != TransferWorkerValidationType::Sha256;
    auto renamed = gathered.renamed.begin();
    for (const SourceRange& range : gathered.ranges) {
        if (TransferPool::isStopping()) {
            m_state.allCopied = false;
            break;
        }
        if (range.renamed)
            recordRenamed(*renamed++);
        else
            transferItems(gathered.items, range.first, range.end);
    }
    handOverBatches();
}

// One item after another in gathering order; the files of each folder are copied side by side with those of other
// folders, and what each hands over keeps that order.
void TransferRun::transferItems(const QList<GatheredItem>& items, int first, int end)
{
    for (int i = first; i < end;) {
        if (TransferPool::isStopping()) {
            m_state.allCopied = false;
            break;
        }
        Pending p = prepare(items[i++]);
        if (takeIntoBatch(p))
            continue;
        handOverBatches();
        copyAlone(p);
    }
}

bool TransferRun::takeIntoBatch(Pending& p)
{
    if (S_ISDIR(p.ownMode)) {
        if (!m_helpers) {
            makeFolder(p);
            return true;
        }
        startBatch(); // a new folder, a new batch
        makeFolderOnly(p);
        p.recorded = true;
        addToBatch(std::move(p));
        return true;
    }
    if (!claim(p.destPath)) {
        p.entry.copyResult = CopyResult::error(QStringLiteral("Same destination as an earlier item"));
        m_state.allCopied = false;
        p.recorded = true;
        if (m_helpers)
            addToBatch(std::move(p));
        else
            m_report->entries.append(std::move(p.entry));
        return true;
    }
    // A move renames where it can, and moves a dropped link as a link; what the copies were handed before is
    // recorded first.
    if (m_state.move && renames(*p.item)) {
        handOverBatches();
        if (moveByRename(p))
            return true;
    }
    if (m_state.move && S_ISLNK(p.ownMode) && p.item->path == p.item->source) {
        handOverBatches();
        moveLinkAcross(p);
        return true;
    }
    if (!joinsBatch(p))
        return false;
    addToBatch(std::move(p));
    return true;
}

TransferRun::Pending TransferRun::prepare(const GatheredItem& item) const
{
    Pending p;
    p.item = &item;
    p.sourcePath = item.localPath();
    p.destPath = QDir::cleanPath(QString(m_state.destinationFolder).append(item.relativePath()));
    p.entry.name = lastComponent(p.sourcePath);
    p.entry.sourcePath = fileUrlText(p.sourcePath);
    p.entry.destPath = fileUrlText(p.destPath);
    if (S_ISDIR(item.mode))
        m_folders->giveMode(p.destPath, item.mode);
    // The item's own kind as gathered (read again only when unknown); the copy opens regular files only, so a file
    // that changed kind since is refused there.
    p.ownMode = item.mode;
    if (p.ownMode == 0) {
        struct stat own {};
        if (::lstat(pathBytes(p.sourcePath).constData(), &own) == 0)
            p.ownMode = own.st_mode;
    }
    return p;
}

// True when `destPath` is free in this job (and now taken): a later item never replaces an earlier one.
bool TransferRun::claim(const QString& destPath)
{
    if (!m_state.destinationsCanMeet)
        return true;
    if (m_state.targets.contains(destPath))
        return false;
    m_state.targets.insert(destPath);
    return true;
}

void TransferRun::makeFolder(Pending& p)
{
    makeFolderOnly(p);
    m_report->entries.append(std::move(p.entry));
}

void TransferRun::makeFolderOnly(Pending& p)
{
    FolderState state = FolderState::Failed;
    int error = 0;
    Sandbox::shared().accessLocalPath(p.destPath, [&](const SandboxAccessResult&) {
        // A folder is made where the destination still is; one removed meanwhile on the way is made anew.
        for (int attempt = 0; attempt < 2; ++attempt) {
            DestinationFolders::Handle folder;
            state = ensureFolder(p.destPath, &error, &folder);
            if (state == FolderState::Ready)
                state = placedState(folder, &error);
            if (state != FolderState::Failed || error != ENOENT)
                break;
        }
    });
    const bool made = state == FolderState::Ready;
    p.entry.copyResult = made ? CopyResult::done()
                              : CopyResult::error(folderFailure(state, QStringLiteral("Could not create dir"), error));
    m_state.allFoldersMade = m_state.allFoldersMade && made;
    if (const auto unlisted = p.item ? m_unlisted.constFind(p.item->index) : m_unlisted.constEnd();
        made && unlisted != m_unlisted.constEnd())
        p.entry.copyResult = CopyResult::error(*unlisted);
}

void TransferRun::copyAlone(Pending& p)
{
    p.entry.copyResult =
        copyItem(*p.item, {p.sourcePath, p.destPath, p.entry.name}, m_state.move, p.ownMode, &p.record);
    finishItem(p);
}

// Records a copied file with its check, and removes its source when that is safe.
void TransferRun::finishItem(Pending& p)
{
    TransferReportEntry& entry = p.entry;
    if (!entry.copyResult.isDone()) {
        // A copy takes its name only once complete: what the destination holds is not this item's copy (an older
        // file, or nothing), so there is nothing to check, and the item shows no check.
        m_state.allCopied = false;
        m_report->entries.append(std::move(entry));
        return;
    }
    // Checked before it took its name.
    entry.validationType = m_state.validation;
    entry.validationResult = p.record.checked;
    if (!entry.validationResult)
        m_state.allVerified = false;
    // A source goes only when its own copy ended Done (and, being a move, is on disk) and passed its check.
    if (m_state.move && entry.validationResult)
        removeSource(p);
    m_report->entries.append(std::move(entry));
}

void TransferRun::removeSource(Pending& p)
{
    TransferReportEntry& entry = p.entry;
    QString reason = reasonToKeep(p);
    if (reason.isEmpty()) {
        if (const int error = removeItem(p.item->path); error != 0)
            reason = QStringLiteral("Could not remove the source: ") + errnoText(error);
    }
    if (!reason.isEmpty()) {
        Logger::log(reason + QStringLiteral(": ") + entry.sourcePath);
        entry.error = reason;
        m_state.allRemoved = false;
        return;
    }
    entry.removed = true;
}

QString TransferRun::reasonToKeep(const Pending& p) const
{
    struct stat source {};
    if (::stat(pathBytes(p.sourcePath).constData(), &source) != 0
        || !FileStamp::of(source).unchangedSince(p.record.source))
        return QStringLiteral("The source changed after it was copied");
    // The copy still under its name, in the folder it took the name in, which is still in its place.
    const QString replaced = QStringLiteral("The copy was replaced at the destination");
    const DestinationFolders::Handle& folder = p.record.folder;
    if (!folder)
        return replaced;
    const DestinationFolders::Placement where = m_folders->placement(folder);
    if (where == DestinationFolders::Placement::Replaced)
        return DestinationFolders::text(FolderState::Replaced);
    // The copy went with its folder.
    if (where == DestinationFolders::Placement::Gone || where == DestinationFolders::Placement::Removed)
        return DestinationFolders::text(FolderState::Removed);
    struct stat there {};
    const SysResult found = m_ops->lstatAt(folder->fd, pathBytes(lastComponent(p.destPath)).constData(), &there);
    if (found.error == ENOENT)
        return QStringLiteral("The copy was removed from the destination");
    if (where != DestinationFolders::Placement::InPlace || !found.ok()
        || !(Identity{there.st_dev, there.st_ino} == p.record.written))
        return replaced;
    return {};
}

int TransferRun::removeItem(const QString& path)
{
    const QByteArray name = pathBytes(path);
    struct stat info {};
    int rc = ::lstat(name.constData(), &info);
    if (rc == 0)
        rc = S_ISDIR(info.st_mode) ? ::rmdir(name.constData()) : ::unlink(name.constData());
    if (rc == 0)
        return 0;
    const int error = errno;
    Logger::warning(QStringLiteral("File was copied, but cannot be deleted: ") + fileUrlText(path));
    Logger::warning(errnoText(error));
    return error;
}

// The folders among the items from `first` to `end`, in gathering order.
QStringList TransferRun::foldersOf(const QList<GatheredItem>& items, int first, int end)
{
    QStringList out;
    for (int i = first; i < end; ++i) {
        if (S_ISDIR(items[i].mode))
            out.append(items[i].path);
    }
    return out;
}

// Removes a moved source's folders once emptied, deepest first; each one left behind is named in the report and
// ends the job in error.
void TransferRun::removeEmptiedFolders(const QStringList& folders, const QString& source)
{
    // Gathering lists a folder before what it holds, so the reverse order empties children first. rmdir() removes
    // only an empty folder: whatever was not moved stays where it is.
    for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
        if (isFolder(*it, false)) {
            if (const int error = removeItem(*it); error != 0)
                recordLeftBehind(*it, error);
        }
    }
    if (isFolder(source, false)) {
        if (const int error = removeItem(source); error != 0)
            recordLeftBehind(QDir::cleanPath(source), error);
    }
}

void TransferRun::recordLeftBehind(const QString& folder, int error)
{
    m_state.allRemoved = false;
    const QString reason = QStringLiteral("Could not remove the source: ") + errnoText(error);
    const QString sourceText = fileUrlText(folder);
    // The folder's own entry when it was an item; a dropped folder has none, and gets one.
    for (TransferReportEntry& entry : m_report->entries) {
        if (entry.sourcePath == sourceText) {
            entry.error = reason;
            return;
        }
    }
    TransferReportEntry entry;
    entry.name = lastComponent(folder);
    entry.sourcePath = sourceText;
    entry.destPath = fileUrlText(QDir::cleanPath(m_state.destinationFolder + entry.name));
    entry.copyResult = CopyResult::done();
    entry.error = reason;
    m_report->entries.append(std::move(entry));
}
