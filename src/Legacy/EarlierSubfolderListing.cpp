/*
 * Lists a folder's subfolders in name order and marks which of them hold folders in turn. Read
 * errors are logged and become an empty list or false, so callers cannot tell them from a folder
 * without subfolders.
 */
#include "Legacy/EarlierSubfolderListing.h"

#include "Platform/Paths/UrlText.h"
#include "Services/Logger.h"
#include "Services/Sandbox.h"

using namespace subfolders;

QList<DirectoryItem> listSubfolders(const QUrl& folder, ListingFileSystem& fs)
{
    ChildDirListing listing = listChildDirs(localPath(folder), LinkPolicy::doNotFollow, fs);
    if (!listing.ok()) {
        Logger::log(QStringLiteral("could not load sub folders for ") + folder.path());
        Logger::log(listingErrorText(listing.error));
        return {};
    }
    sortByName(listing.dirs);
    QList<DirectoryItem> out;
    out.reserve(listing.dirs.size());
    for (const ChildDir& dir : std::as_const(listing.dirs)) {
        // The closing slash marks the URL as a folder; FileDroppable::name strips it again to find
        // the last path part.
        const QUrl url = localFileUrl(dir.path() + QLatin1Char('/'));
        bool flag = false;
        // The walk starts at the subfolder itself; the check runs with or without the access it gives.
        Sandbox::shared().access(url, [&](const SandboxAccessResult&) { flag = folderHasSubfolders(url, fs); });
        out.append({dir.name, url, flag});
    }
    return out;
}

bool folderHasSubfolders(const QUrl& folder, ListingFileSystem& fs)
{
    // Links count here, though listSubfolders does not follow them: a folder holding only a link
    // to a folder still answers true.
    const ChildDirProbe probe = hasVisibleChildDir(localPath(folder), LinkPolicy::follow, fs);
    if (probe.error != 0) {
        Logger::log(QStringLiteral("Could not check if folder has subfolders: ") + listingErrorText(probe.error));
        return false;
    }
    return probe.found;
}
