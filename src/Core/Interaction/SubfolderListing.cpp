/*
 * Lists or probes the visible subfolders one level below a folder. Both the full listing and the
 * yes-or-no probe run through one walk, which opens the folder, classifies each entry and hands it
 * to a callback that can end the walk early. System calls go through a ListingFileSystem
 * reference, so errno carries failure details between that layer and the walk. Paths stay raw
 * bytes throughout, and text names are made for display.
 */
#include "Core/Interaction/SubfolderListing.h"

#include "Platform/Paths/LocalPath.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>

DIR* ListingFileSystem::openDirectory(const char* path)
{
    return ::opendir(path);
}

dirent* ListingFileSystem::readEntry(DIR* dir)
{
    return ::readdir(dir);
}

void ListingFileSystem::closeDirectory(DIR* dir)
{
    ::closedir(dir);
}

int ListingFileSystem::statEntry(const char* path, bool followLinks, struct stat* st)
{
    return followLinks ? ::stat(path, st) : ::lstat(path, st);
}

ListingFileSystem& realListingFileSystem()
{
    // Built on the first call and kept until the program exits, so the reference can serve as a
    // default argument.
    static ListingFileSystem fs;
    return fs;
}

namespace subfolders {
namespace {

enum class EntryKind { folder, other, unreadable };

QByteArray childPath(const QByteArray& dir, const char* name)
{
    QByteArray path;
    const qsizetype nameLength = qsizetype(std::strlen(name));
    path.reserve(dir.size() + 1 + nameLength);
    path.append(dir);
    // A root folder already ends in a slash: "/" and "etc" give "/etc", while "/home" and "ann"
    // give "/home/ann".
    if (!path.endsWith('/'))
        path.append('/');
    path.append(name, nameLength);
    return path;
}

// The kind of one entry by its own type; a lookup only when the folder did not say (or for a link to follow).
EntryKind kindOf(const dirent* entry, const QByteArray& path, LinkPolicy links, ListingFileSystem& fs, int* error)
{
    const bool follow = links == LinkPolicy::follow;
    switch (entry->d_type) {
    case DT_DIR:
        return EntryKind::folder;
    case DT_UNKNOWN:
        break;
    case DT_LNK:
        if (follow)
            break;
        return EntryKind::other;
    default:
        return EntryKind::other;
    }
    // Reached for an unknown type, or for a link to follow. An unknown entry that turns out to be
    // a link under doNotFollow is seen by lstat as a link, so it counts as other.
    struct stat st {};
    if (fs.statEntry(path.constData(), follow, &st) != 0) {
        // A link whose target is gone is simply no folder; any other failure leaves the type unknown.
        if (entry->d_type == DT_LNK)
            return EntryKind::other;
        *error = errno;
        return EntryKind::unreadable;
    }
    return S_ISDIR(st.st_mode) ? EntryKind::folder : EntryKind::other;
}

bool isHidden(const char* name)
{
    return name[0] == '.';
}

// Walks the visible entries of one folder; `visit` answers false to stop. Returns 0 or the errno of the folder.
template <typename Visit>
int walk(const QByteArray& dir, LinkPolicy links, ListingFileSystem& fs, Visit&& visit)
{
    DIR* handle = fs.openDirectory(dir.constData());
    if (!handle)
        return errno ? errno : EIO;
    int error = 0;
    for (;;) {
        // A null entry means either the end or a read error, and errno alone tells them apart. It
        // is cleared on each round because the lookup or the callback of the previous entry may
        // have left it set.
        errno = 0;
        const dirent* entry = fs.readEntry(handle);
        if (!entry) {
            error = errno;
            break;
        }
        // This also drops "." and "..", which would otherwise be listed as subfolders.
        if (isHidden(entry->d_name))
            continue;
        // For DT_DIR the kind is settled without a lookup, so the path is left empty and no string
        // is built.
        const bool needsPath = entry->d_type != DT_DIR;
        const QByteArray path = needsPath ? childPath(dir, entry->d_name) : QByteArray();
        int entryError = 0;
        const EntryKind kind = kindOf(entry, path, links, fs, &entryError);
        // An early stop leaves error at 0, so it counts as success.
        if (!visit(entry->d_name, kind, entryError))
            break;
    }
    fs.closeDirectory(handle);
    return error;
}

} // namespace

QString ChildDir::path() const
{
    // Built from the raw bytes, since the name may already have lost some to U+FFFD.
    return pathFromBytes(nativePath);
}

ChildDirListing listChildDirs(const QByteArray& nativeDir, LinkPolicy links, ListingFileSystem& fs)
{
    ChildDirListing out;
    out.error = walk(nativeDir, links, fs, [&](const char* name, EntryKind kind, int entryError) {
        if (kind == EntryKind::folder)
            out.dirs.append(ChildDir{QString::fromUtf8(name), childPath(nativeDir, name)});
        else if (kind == EntryKind::unreadable)
            out.skipped.append(SkippedEntry{QString::fromUtf8(name), entryError});
        return true;
    });
    // A read error midway would leave a partial list that looks complete, so the folders found so
    // far are dropped. Skipped entries stay.
    if (out.error != 0)
        out.dirs.clear();
    return out;
}

ChildDirListing listChildDirs(const QString& dir, LinkPolicy links, ListingFileSystem& fs)
{
    return listChildDirs(pathBytes(dir), links, fs);
}

ChildDirProbe hasVisibleChildDir(const QByteArray& nativeDir, LinkPolicy links, ListingFileSystem& fs)
{
    ChildDirProbe out;
    out.error = walk(nativeDir, links, fs, [&](const char*, EntryKind kind, int) {
        // Overwritten for each entry, yet a hit survives because the walk stops right there.
        out.found = kind == EntryKind::folder;
        return !out.found;
    });
    if (out.error != 0)
        out.found = false;
    return out;
}

ChildDirProbe hasVisibleChildDir(const QString& dir, LinkPolicy links, ListingFileSystem& fs)
{
    return hasVisibleChildDir(pathBytes(dir), links, fs);
}

void sortByName(QList<ChildDir>& dirs)
{
    // The C locale would compare code points, putting every lower-case name after every upper-case one; names are
    // then ordered by the language-neutral collation instead.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    std::stable_sort(dirs.begin(), dirs.end(), [&collator](const ChildDir& a, const ChildDir& b) {
        return collator.compare(a.name, b.name) < 0;
    });
}

QString listingErrorText(int error)
{
    // strerror may reuse its buffer on a later call; the conversion copies the text at once.
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace subfolders
