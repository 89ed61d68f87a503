#pragma once

#include "Model/DragOperation.h"
#include "Platform/FileDescriptors.h"
#include "Transfer/TransferReport.h"
#include "Transfer/TransferTypes.h"

#include <QList>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class TransferPublisher;
class TransferWorker;

// The work of one job, done off the GUI thread: the source checks, gathering, the free-space check, the copies
// with their checks and (for a move) the removal of verified sources. It never touches the job itself: it changes
// the job only through posts, and works on its own report.
class TransferRun {
public:
    // `job` is only the target of the posts (never read from the run's thread); it may be null in tests.
    TransferRun(TransferWorker* job, std::shared_ptr<TransferPublisher> publisher,
                std::shared_ptr<TransferReport> report, std::shared_ptr<FileDescriptorOps> ops, bool debug);

    TransferWorkerResult run(const QList<QUrl>& sources, const QUrl& destination, DragOperation operation,
                             TransferWorkerValidationType validation);

    // False (with a refused source in the report) when the source is the destination or holds it ("Transfer to
    // same dir") or lies directly in it ("Transfer on the spot"), by path, by resolved path or by identity.
    bool isValidSource(const QUrl& source, const QUrl& destination);
    // Whether the destination volume has room for `needed` bytes; throws QuillmarshError when unreadable.
    bool hasEnoughDiskSpace(qint64 needed, const QUrl& destination);
    // Copies one regular file to `destination` + its relative path. A new file is created exclusively; an existing
    // one is replaced by a temporary file renamed over it when complete. A failed copy removes what it created and
    // leaves an existing file as it was. With `durable`, the copy is on disk before this returns Done.
    CopyResult copyFile(const GatheredItem& item, const QUrl& destination, bool durable);

    // Creates a folder and every missing folder above it; an existing folder counts as success.
    static bool createDirectory(const QUrl& url);
    // Removes a file or a link (never what it points to); failures are logged.
    static void removeItem(const QUrl& url);

    bool validate(const QUrl& source, const QUrl& destination, TransferWorkerValidationType type) const;
    bool validateSize(const QUrl& source, const QUrl& destination) const;
    bool validateSha256(const QUrl& source, const QUrl& destination) const;

    const TransferReport& report() const { return *m_report; }

private:
    // The sizes of a finished copy's two files, read from their open descriptors as the copy ends (-1: not read).
    struct CopiedSizes {
        qint64 source = -1;
        qint64 destination = -1;
        bool known() const { return source >= 0 && destination >= 0; }
    };

    void post(std::function<void()> fn, bool urgent = false);
    // Where one item comes from and goes, worked out once.
    struct ItemPaths {
        QString source;         // local path
        QString destination;    // local path, clean
        QString name;           // the source's last component
    };

    // What a copy made on a helper thread hands to the GUI thread and the log: kept, and given over in item order.
    struct Deferred {
        std::vector<std::function<void()>> posts;
        QStringList messages;
    };

    // One file item on its way through the run.
    struct Pending {
        const GatheredItem* item = nullptr;
        QString sourcePath;
        QString destPath;
        unsigned ownMode = 0;
        TransferReportEntry entry;
        CopiedSizes sizes;
        Deferred deferred;
    };

    // copyFile() with the paths worked out and the item's own mode (lstat) already read (0 when unknown). With
    // `sizes`, a copy that ends Done leaves the two files' sizes there. With `deferred`, its changes and messages
    // are kept there instead of handed over.
    CopyResult copyItem(const GatheredItem& item, const ItemPaths& paths, bool durable, unsigned ownMode,
                        CopiedSizes* sizes = nullptr, Deferred* deferred = nullptr);
    // Whether a copy's own open files give the sizes for the check: a size check of a source that is the file itself
    // (a link is checked by its own attributes, on its path).
    static bool sizesFromCopy(TransferWorkerValidationType validation, const Pending& p);
    // Copies the files of `window` side by side on the copy helpers, each as copyItem() would, then hands over what
    // each one kept, in order.
    void copyWindow(std::vector<Pending>& window, bool durable, TransferWorkerValidationType validation);
    bool sizesMatch(const QString& sourcePath, const QString& destPath, const QUrl& source,
                    const QUrl& destination) const;
    bool sizesEqual(qint64 source, qint64 destination) const;
    // validate() on paths already worked out; a size check takes `sizes` when they are known. The URLs are made
    // only when a message or a digest needs them.
    bool validatePaths(const QString& sourcePath, const QString& destPath, const std::function<QUrl()>& source,
                       const std::function<QUrl()>& destination, TransferWorkerValidationType type,
                       const CopiedSizes& sizes) const;

    void refuse(const QString& standardizedPath, const QString& error);
    int openDestination(const QString& destPath, QByteArray* createdPath, bool* replaces);
    void removeEmptiedFolders(const QList<GatheredItem>& items, int first, int end, const QUrl& source);
    bool ensureFolder(const QString& path);
    bool isKnownFolder(const QString& path);

    TransferWorker* m_job;
    std::shared_ptr<TransferPublisher> m_publisher;
    std::shared_ptr<TransferReport> m_report;
    std::shared_ptr<FileDescriptorOps> m_ops;
    bool m_debug;
    QMutex m_foldersMutex;        // copies of a window ask from several threads
    QSet<QString> m_knownFolders; // folders this run created or found, so each is made once
    QString m_lastFolder;         // the one most recently asked for: files of one folder come one after another
};

// The destination URL of an item: `folder` with `relativePath` appended as path components.
QUrl appendingPath(const QUrl& folder, const QString& relativePath);
