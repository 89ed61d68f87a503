#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <dirent.h>
#include <sys/stat.h>

// The file-system calls the subfolder listings make, one folder level at a time. The real calls by default; a test
// overrides one of them to inject a failure the machine cannot produce (tests run as root).
class ListingFileSystem {
public:
    virtual ~ListingFileSystem() = default;
    virtual DIR* openDirectory(const char* path);
    // The next entry, or null at the end (errno 0) or on a read error (errno set).
    virtual dirent* readEntry(DIR* dir);
    virtual void closeDirectory(DIR* dir);
    // lstat() of `path`, or stat() when `followLinks`; 0 or -1 with errno set.
    virtual int statEntry(const char* path, bool followLinks, struct stat* st);
};

// The real calls.
ListingFileSystem& realListingFileSystem();

// One row of a subfolder menu or panel: a subfolder, and whether it holds visible subfolders of its own.
struct DirectoryItem {
    QString name; // the last path component, as shown (a byte that is not UTF-8 shows as U+FFFD)
    QUrl url;     // the subfolder's file URL, ending in "/", which keeps every byte of its path
    bool hasChildren = false;
    bool operator==(const DirectoryItem&) const = default;
};

namespace subfolders {

// Whether a folder reached through a symbolic link counts as a subfolder.
enum class LinkPolicy { doNotFollow, follow };

// A visible subfolder: its name as shown and its path as the file system spells it.
struct ChildDir {
    QString name;
    QByteArray nativePath;
    QString path() const; // pathFromBytes(): every byte kept
};

// An entry whose type could not be read: left out of the listing.
struct SkippedEntry {
    QString name;
    int error = 0;
};

struct ChildDirListing {
    int error = 0;        // the errno of a folder that could not be read; 0 when it was read
    QList<ChildDir> dirs; // in the order the folder gives its entries
    QList<SkippedEntry> skipped;
    bool ok() const { return error == 0; }
};

// The visible (name not starting with ".") subfolders of `dir`, one level, in the folder's own order. An entry is a
// folder by its own type (d_type, lstat when unknown); with `follow`, a link to a folder counts too. An entry whose
// type cannot be read is skipped and reported; only a folder that cannot be opened or read fails the listing.
ChildDirListing listChildDirs(const QByteArray& nativeDir, LinkPolicy links,
                              ListingFileSystem& fs = realListingFileSystem());
ChildDirListing listChildDirs(const QString& dir, LinkPolicy links, ListingFileSystem& fs = realListingFileSystem());

struct ChildDirProbe {
    bool found = false;
    int error = 0; // errno when `dir` could not be read (found is then false)
};

// Whether `dir` holds at least one visible subfolder; reads no further than the first one. Entries whose type
// cannot be read count as no subfolder.
ChildDirProbe hasVisibleChildDir(const QByteArray& nativeDir, LinkPolicy links,
                                 ListingFileSystem& fs = realListingFileSystem());
ChildDirProbe hasVisibleChildDir(const QString& dir, LinkPolicy links, ListingFileSystem& fs = realListingFileSystem());

// Orders folders by name as the user's locale compares them ("b" between "A" and "C", not after every upper-case
// name); names that compare equal keep their order.
void sortByName(QList<ChildDir>& dirs);

// The system's text for the errno of a failed listing, for log lines.
QString listingErrorText(int error);

} // namespace subfolders
