#pragma once

#include "Model/DragOperation.h"
#include "Platform/FileDescriptors.h"
#include "Transfer/DestinationFolders.h"
#include "Transfer/FileGatherer.h"
#include "Transfer/TransferPaths.h"
#include "Transfer/TransferReport.h"
#include "Transfer/TransferSink.h"
#include "Transfer/TransferSpeed.h"
#include "Transfer/TransferTypes.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TransferPublisher;

// The work of one job, done off the GUI thread: the source checks, gathering, the free-space check, the copies
// with their checks and (for a move) the removal of verified sources. It never touches the job itself: it tells the
// job through posts to its sink, and works on its own report.
//
// The run's pieces live in files of their own: the outline (TransferRun.cpp), the source checks and free space
// (TransferSourceChecks.cpp), moves by renaming (TransferRename.cpp), one file's copy and the destination folders
// (TransferFileCopy.cpp), the side-by-side copy of small files (TransferCopyBatch.cpp) and the checks of copies
// (TransferValidation.cpp).
class TransferRun {
public:
    // `job` is only the target of the posts (never called from the run's thread); it may be null in tests.
    TransferRun(TransferSink* job, std::shared_ptr<TransferPublisher> publisher, std::shared_ptr<TransferReport> report,
                std::shared_ptr<FileDescriptorOps> ops, bool debug);

    TransferWorkerResult run(const QStringList& sources, const QString& destination, DragOperation operation,
                             TransferWorkerValidationType validation);

    // False (with a refused source in the report) when the source is the destination or holds it ("Transfer to
    // same dir") or lies directly in it ("Transfer on the spot"), by path, by resolved path or by identity.
    bool isValidSource(const QString& source, const QString& destination);

    // The answer of the free-space check.
    enum class DiskSpace { Enough, NotEnough, Unreadable };
    // What the items a job copies take on the destination, as its file system counts them: each file its bytes in
    // whole blocks, each folder made there and the entries of the names in each folder their blocks, and each a file
    // entry of the volume.
    struct SpaceNeeded {
        FileSystemKind kind = FileSystemKind::Other;
        qint64 blockSize = 1;
        qint64 bytes = 0;
        qint64 entries = 0;
        // What the names of one folder take in it: their count and the bytes of their entries on ext4 and exFAT.
        struct Names {
            qint64 count = 0;
            qint64 ext4 = 0;
            qint64 exfat = 0;
            void add(QStringView name);
        };
        void addFile(qint64 size);
        void addFolder();
        // The names of one folder: one the job makes (`made`), or one that is there already.
        void addNames(const Names& names, bool made);
    };

    // Copies one regular file to `destination` + its relative path: into a temporary file beside it, which takes
    // the final name only once complete (and checked, in a run). A failed copy removes what it created and leaves
    // an existing file as it was. With `durable`, the copy is on disk before this returns Done.
    CopyResult copyFile(const GatheredItem& item, const QString& destination, bool durable);

    // Removes a file, a link (never what it points to) or an empty folder; failures are logged. 0, or the errno.
    static int removeItem(const QString& path);

    bool validate(const QString& source, const QString& destination, TransferWorkerValidationType type) const;
    bool validateSize(const QString& source, const QString& destination) const;
    bool validateSha256(const QString& source, const QString& destination) const;

    const TransferReport& report() const { return *m_report; }

private:
    // The sizes of a finished copy's two files, read from their open descriptors as the copy ends (-1: not read).
    struct CopiedSizes {
        qint64 source = -1;
        qint64 destination = -1;
        bool known() const { return source >= 0 && destination >= 0; }
    };

    // Which file a source was and how it looked: a move removes it only while it still is and looks so.
    struct FileStamp {
        Identity id;
        qint64 size = -1;
        timespec modified{};
        timespec changed{};
        nlink_t links = 0;
        static FileStamp of(const struct stat& info);
        // Whether the file is the one of `before` with the same content: same identity, size and modification time,
        // and the same change time unless only its count of links went down (another link of it was moved away).
        bool unchangedSince(const FileStamp& before) const;
    };

    // What a finished copy tells the rest of the run.
    struct CopyRecord {
        bool checked = false;              // the copy passed the job's check before it took its name
        FileStamp source;                  // the source as the copy began
        Identity written;                  // the file that took the destination's name
        DestinationFolders::Handle folder; // the folder it took the name in
    };

    // Where a destination folder stands.
    using FolderState = DestinationFolders::State;

    // Where one item comes from and goes, worked out once.
    struct ItemPaths {
        QString source;      // local path
        QString destination; // local path, clean
        QString name;        // the source's last component
    };

    // Whether the changes of a batch's copies go to the job as they come: once every item before the batch is
    // handed over, its changes are. Until then they are kept.
    struct Gate {
        QMutex mutex;
        bool open = false;
    };

    // What a copy made on a helper thread hands to the GUI thread and the log: kept, and given over in item order
    // (its changes straight away once its batch's gate is open).
    struct Deferred {
        Gate* gate = nullptr;
        std::vector<std::function<void()>> posts;
        QStringList messages;
    };

    // One file item on its way through the run.
    struct Pending {
        const GatheredItem* item = nullptr;
        bool recorded = false; // its entry is final already (a folder made, an item refused): nothing to copy
        QString sourcePath;
        QString destPath;
        unsigned ownMode = 0;
        TransferReportEntry entry;
        CopyRecord record;
        Deferred deferred;
    };

    // What the run knows of the job while it works through the items.
    struct JobState {
        bool move = false;
        TransferWorkerValidationType validation = TransferWorkerValidationType::Off;
        QString destinationFolder;              // the destination's local path, ending in "/"
        std::optional<dev_t> destinationDevice; // the file system a move renames on (a move only)
        quint64 destinationMount = 0;           // and the mount it renames within (0: not known)
        bool destinationsCanMeet = false;       // see sourcesCanShareDestinations()
        QSet<QString> targets;                  // file destinations taken so far (only when they can meet)
        bool allCopied = true;
        bool allVerified = true;
        bool allFoldersMade = true;
        bool allGathered = true; // no source or entry was left out for an error
        bool allRemoved = true;  // every source a move should remove is gone
        bool success() const { return allCopied && allVerified && allFoldersMade && allGathered && allRemoved; }
    };

    // The items of the valid sources, and which of them came from each source.
    struct SourceRange {
        QString path;
        int first; // its items in `items` (none for a renamed folder)
        int end;
        bool renamed = false; // moved whole before it was read: its items were read at the destination
        bool folder = false;  // a folder, made at the destination as its items go there
    };
    // A folder renamed whole, read at its new place straight into its report record and its progress: the only
    // things its items are needed for.
    struct RenamedFolder {
        TransferReportRenamedFolder record;
        std::vector<MovedFile> progress;
    };
    struct Gathered {
        QList<GatheredItem> items;
        QList<SourceRange> ranges;
        std::vector<RenamedFolder> renamed; // one for each renamed range, in the same order
        int renamedItems = 0;
        qint64 totalSize = 0;
        QList<GatherError> errors;
        QStringList emptyFolders; // folder sources without items: made at the destination all the same
        // The items of the job so far; the next one's index.
        int count() const { return static_cast<int>(items.size()) + renamedItems; }
    };

    // One file's copy under way: its descriptors, what it created and its progress (TransferFileCopy.cpp).
    struct CopyState;

    void post(std::function<void()> fn, bool urgent = false);
    // Posts the job's end with `result`; the flag says whether it raises the application's transfer error.
    TransferWorkerResult finishJob(TransferWorkerResult result, bool raiseError,
                                   SourceRefusal refusal = SourceRefusal::None);
    // The one reason every source was refused for, when each was.
    SourceRefusal commonRefusal(qsizetype sources) const;

    // Outline steps (TransferRun.cpp).
    // Gathers each source's items, except the folders a move will rename whole, which are put in `whole` and read
    // only once renamed (gatherRenamed()): the free-space check comes first, and nothing moves on a refused job.
    Gathered gatherSources(const QStringList& validSources, const QString& destination, QStringList& whole);
    // Gathers one source where it is; a source with a folder that the destination is (or lies in) is refused instead.
    void gatherSource(const QString& source, const QString& destination, Gathered& out);
    // Whether the destination volume has room for what the job copies, in blocks and file entries (equal values
    // pass); Unreadable when the volume does not say.
    DiskSpace hasEnoughDiskSpace(const Gathered& gathered, const QString& destination);
    std::optional<TransferWorkerResult> checkFreeSpace(const Gathered& gathered, const QString& destination);
    void recordGatherErrors(const QList<GatherError>& errors);
    void makeEmptyFolders(const QStringList& sources);
    void transferSources(Gathered& gathered);
    void transferItems(const QList<GatheredItem>& items, int first, int end);
    Pending prepare(const GatheredItem& item) const;
    bool claim(const QString& destPath);
    void makeFolder(Pending& p);
    // Makes the item's folder and sets its entry's result.
    void makeFolderOnly(Pending& p);
    // Takes an item into a batch (folders, refused items and files that can join one): false for a file that is
    // copied alone.
    bool takeIntoBatch(Pending& p);
    void copyAlone(Pending& p);
    void finishItem(Pending& p);
    void removeSource(Pending& p);
    // Why a moved item's source must stay although its copy is done (empty: it may go).
    QString reasonToKeep(const Pending& p) const;
    static QStringList foldersOf(const QList<GatheredItem>& items, int first, int end);
    void removeEmptiedFolders(const QStringList& folders, const QString& source);
    // Names a moved source's folder that is still there in the report, and ends the job in error.
    void recordLeftBehind(const QString& folder, int error);

    // Moves by renaming (TransferRename.cpp). A move within one file system renames: nothing is copied, so nothing
    // can be lost, and the report, counters and progress read as for a copy whose source was removed.
    // Whether a move renames the item rather than copying it.
    bool renames(const GatheredItem& item) const;
    // What the free-space check counts: the items that will be copied, in blocks of `blockSize` of a file system of
    // that kind.
    SpaceNeeded spaceToCopy(const Gathered& gathered, qint64 blockSize,
                            FileSystemKind kind = FileSystemKind::Other) const;
    // Where a dropped folder goes when it can be renamed in one step, with all it holds, before anything is read of it
    // (it needs neither room nor sizes): a folder within the destination's mount whose name is free there. Nothing
    // when it goes item by item.
    std::optional<QString> wholeRenameTarget(const QString& source) const;
    // Renames such a folder and reads it at its new place; one that cannot be renamed after all is gathered where it
    // is. False when that left bytes to copy that no free-space check has counted yet.
    bool gatherRenamed(const QString& source, const QString& destination, Gathered& out);
    // Records the items of a folder renamed whole, read at its new place: made, copied, checked and removed.
    void recordRenamed(RenamedFolder& renamed);
    // Renames one file or link onto its destination (replacing a file there): true when the item is done with (moved,
    // or refused), false when it goes the copy way.
    bool moveByRename(Pending& p);
    // Moves a dropped link that cannot be renamed: a link with the same target at the destination, then the dropped
    // one removed. Records the item.
    void moveLinkAcross(Pending& p);
    // Records a renamed item's entry: copied, checked, removed.
    void recordMoved(TransferReportEntry& entry) const;
    // Why the entry at `path` (described by `there`) must not be replaced by the item: the user may not write it.
    std::optional<QString> replaceRefusal(int folder, const char* name, const struct stat& there) const;
    // Whether the item is a link that leads to the entry described by `there`: the file it would replace.
    static bool leadsTo(const Pending& p, const struct stat& there);

    // Source checks (TransferSourceChecks.cpp).
    void refuse(const QString& standardizedPath, const QString& error);
    // Whether a folder of the items from `first` on is the destination or one of the folders above it (a bind mount
    // of a folder inside the source); refuses the source then.
    bool holdsDestination(const QString& source, const QList<GatheredItem>& items, int first,
                          const QString& destination);
    // Refuses `s` when the destination's components are the source's, lie below them ("Transfer to same dir") or
    // are those of the folder that holds it ("Transfer on the spot").
    bool refusedByPath(const QString& s, const QStringList& sourceParts, const QStringList& folderParts,
                       const QStringList& destinationParts);

    // One file's copy (TransferFileCopy.cpp). copyFile() with the paths worked out and the item's own mode (lstat)
    // already read (0 when unknown). With `sizes`, a copy that ends Done leaves the two files' sizes there. With
    // `deferred`, its changes and messages are kept there instead of handed over.
    CopyResult copyItem(const GatheredItem& item, const ItemPaths& paths, bool durable, unsigned ownMode,
                        CopyRecord* record = nullptr, Deferred* deferred = nullptr);
    CopyResult copyOnce(CopyState& c, unsigned ownMode, CopyRecord* record);
    std::optional<CopyResult> openSource(CopyState& c, unsigned ownMode);
    std::optional<CopyResult> openTarget(CopyState& c);
    std::optional<CopyResult> copyContent(CopyState& c);
    CopyResult complete(CopyState& c, CopyRecord* record);
    bool checkCopy(CopyState& c, qint64 sourceSize, qint64 copySize);
    std::optional<CopyResult> putInPlace(CopyState& c);
    std::optional<CopyResult> notInPlace(CopyState& c);
    // Creates a new file without a name (`tempPath` stays empty) or under a temporary name (`tempPath`) in the copy's
    // folder: its descriptor, or the errno.
    SysResult openTemporary(CopyState& c);
    std::optional<QString> refusalAt(CopyState& c);
    SysResult nameTemporary(CopyState& c);
    // Enters (or makes) the destination folder at `path`, never through a link below the destination.
    // A folder that failed leaves its errno in `error` (when given); a Ready one is held open in `folder` (when
    // given), and every name in it is made relative to that.
    FolderState ensureFolder(const QString& path, int* error = nullptr, DestinationFolders::Handle* folder = nullptr);
    // Where the folder held open stands, as the state of the items that go into it: Ready where it is in place,
    // Replaced or Removed; Failed with ENOENT (in `error`, when given) when a level of it was removed, which is
    // forgotten so that the next ensureFolder() makes it anew (or reaches the one made anew).
    FolderState placedState(const DestinationFolders::Handle& folder, int* error = nullptr);
    // The error text of an item whose folder is not Ready: `otherwise` unless the state says more.
    // A failure with an errno says that errno's text.
    static QString folderFailure(FolderState state, const QString& otherwise, int error = 0);

    // Files side by side (TransferCopyBatch.cpp). The items of one folder go into a batch: its folder, made by the
    // run as it comes, and the files that follow it, which one copy helper copies one after another. Several batches
    // are copied at once, each in a folder of its own as far as the tree allows (the file system serialises new
    // names in one folder, and writes into one file), while the run gathers the next. The oldest batch's copies
    // show their progress as they go; a later batch's wait until every batch before it is handed over, and what
    // each item hands over to the report and the log waits for that too, so all of it keeps item order.
    struct Batch {
        std::vector<Pending> items;
        std::size_t files = 0; // items a helper copies; the others are recorded already
        qint64 bytes = 0;
        Gate gate;
        QFuture<void> copies;
    };
    // Batches handed to the helpers and not yet handed over, not counting the one being gathered: enough that the
    // helpers keep copying while the oldest batch holds a large file, few enough to bound what is kept.
    static constexpr std::size_t kBatchesUnderWay = 32;
    // Whether a file can join a batch: regular, into a folder this run already has, with helpers to copy it.
    bool joinsBatch(const Pending& p);
    // Adds an item to the batch being gathered; a file that does not fit starts a new one.
    void addToBatch(Pending p);
    // Sends the batch being gathered to the helpers; a full queue of batches hands over its oldest first.
    void startBatch();
    // Hands over the batches under way, oldest first, waiting for their copies, until `keep` are left.
    void finishBatches(std::size_t keep = 0);
    // Opens the gate of the oldest batch: its kept changes go to the job, and its later ones as they come.
    void openOldestGate();
    // Sends the batch being gathered and hands over every batch, waiting for their copies.
    void handOverBatches();

    // Checks of copies (TransferValidation.cpp). The copy read at `copyPath` (a temporary file, before it takes the
    // name `destPath` the messages give); a size check takes `sizes` when they are known.
    // `log` takes the messages (the log facade when not given).
    bool validatePaths(const QString& sourcePath, const QString& copyPath, const QString& destPath,
                       TransferWorkerValidationType type, const CopiedSizes& sizes,
                       const std::function<void(const QString&)>& log = {}) const;
    bool sizesMatch(const QString& sourcePath, const QString& copyPath, const QString& destPath) const;
    bool sizesEqual(qint64 source, qint64 destination, const std::function<void(const QString&)>& log) const;

    TransferSink* m_job;
    std::shared_ptr<TransferPublisher> m_publisher;
    std::shared_ptr<TransferReport> m_report;
    std::shared_ptr<FileDescriptorOps> m_ops;
    bool m_debug;
    JobState m_state;                             // set up by run()
    bool m_helpers = false;                       // small files may be copied side by side (set up by run())
    std::unique_ptr<Batch> m_gathering;           // the batch being gathered
    std::deque<std::unique_ptr<Batch>> m_batches; // the batches being copied, oldest first
    QHash<int, QString> m_unlisted;               // gathered folders that could not be listed, and why
    // The folders below the destination, with the names taken in them (set up by run()). The copies of the batches ask
    // for them from several threads at once.
    std::unique_ptr<DestinationFolders> m_folders;
    // The job's speed: every copied chunk of every file goes through it, from the first copy on.
    SharedTransferSpeed m_jobSpeed;
};

// The destination path of an item: `folder` with `relativePath` appended as path components.
QString appendingPath(const QString& folder, QStringView relativePath);
