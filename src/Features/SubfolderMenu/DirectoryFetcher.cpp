/*
 * Turns a folder URL into menu rows on a thread of the global pool. fetch() starts the job and
 * wraps listDirectories() in the folder's sandbox access; listDirectories() reads the children,
 * logs the skipped ones and probes each remaining child for subfolders of its own. The result
 * travels back by value through the future.
 */
#include "Features/SubfolderMenu/DirectoryFetcher.h"

#include "Core/Interaction/SubfolderListing.h"
#include "Platform/Paths/LocalPath.h"
#include "Platform/Paths/UrlText.h"
#include "Services/Logger.h"
#include "Services/Sandbox.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

QFuture<DirectoryFetchResult> DirectoryFetcher::fetch(const QUrl& folder)
{
    // Copied out so that the job does not capture this: the fetcher may be gone while its job
    // still runs.
    ListingFileSystem* fs = m_fs;
    return QtConcurrent::run(QThreadPool::globalInstance(), [folder, fs] {
        DirectoryFetchResult result;
        // Stands unless access succeeds, since only then is result replaced. The callback writes
        // to this local, so it has to run before access() returns.
        result.status = DirectoryFetchResult::Status::accessDenied;
        Sandbox::shared().access(folder, [&](const SandboxAccessResult& access) {
            if (access.isSuccess())
                result = listDirectories(folder, fs);
        });
        return result;
    });
}

DirectoryFetchResult DirectoryFetcher::listDirectories(const QUrl& folder, ListingFileSystem* fs)
{
    using namespace subfolders;
    ListingFileSystem& calls = fs ? *fs : realListingFileSystem();
    DirectoryFetchResult result;
    const QString path = localPath(folder);
    const QByteArray dir = pathBytes(path);
    const ChildDirListing listing = listChildDirs(dir, LinkPolicy::doNotFollow, calls);
    for (const SkippedEntry& skipped : listing.skipped)
        Logger::log(QStringLiteral("Skipped an entry of %1 whose type could not be read: %2 (%3)")
                        .arg(path, skipped.name, qt_error_string(skipped.error)));
    if (!listing.ok()) {
        result.status = DirectoryFetchResult::Status::failed;
        result.error = qt_error_string(listing.error);
        return result;
    }
    result.status = DirectoryFetchResult::Status::listed;
    result.items.reserve(listing.dirs.size());
    for (const ChildDir& child : listing.dirs) {
        // The URL gets a trailing slash to mark a folder, /a/b becoming /a/b/; the probe takes the
        // path without it.
        QByteArray withSlash = child.nativePath;
        withSlash.append('/');
        result.items.append(DirectoryItem{child.name, localFileUrl(pathFromBytes(withSlash)),
                                          hasVisibleChildDir(child.nativePath, LinkPolicy::doNotFollow, calls).found});
    }
    return result;
}
