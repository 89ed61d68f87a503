#pragma once

#include "Core/Interaction/SubfolderListing.h"

#include <QList>
#include <QUrl>

// The visible subfolders of `folder` (entries the folder itself marks as folders), ordered by name as the user's
// locale compares them, equal names keeping the folder's order. Each flag is checked under the access of the
// bookmark nearest to the subfolder, or without access when none gives it. A folder that cannot be read gives an
// empty list and two log lines. Reads the disk on the calling thread; caches nothing.
QList<DirectoryItem> listSubfolders(const QUrl& folder, ListingFileSystem& fs = realListingFileSystem());

// Whether `folder` holds a visible folder, links to folders included. A folder that cannot be read answers false
// with one log line.
bool folderHasSubfolders(const QUrl& folder, ListingFileSystem& fs = realListingFileSystem());
