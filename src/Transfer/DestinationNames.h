#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QMutex>

#include <array>

// The names a job takes in the folders below its destination: a file put in place, a folder made or merged into, a
// folder moved there whole. A later item whose name names one of them in the same folder must not take its place.
// That is decided by name, never by inode number: a file system without stable inode numbers (many through FUSE) gives
// one file a new number for each name, and a number freed by another program's replace is given out again. A name can
// meet an earlier one spelled otherwise where the folder folds case (exFAT, FAT, a case-insensitive ext4 folder): the
// folder's listing then shows one spelling, the entry's own, whichever spelling reached it. A folder is named by the
// spelling its entry has in the folder that holds it, so that whatever spelling reached it, the names taken in it and
// below it are the same (the destination itself: empty); a folder reached under another spelling is refused before
// anything below it is named.
//
// Copies side by side decide at once: each claims its name before it takes it, so that whichever of two names that
// meet is taken first, the other's copy finds the claim when the file system refuses it the name. A job may put tens
// of thousands of files: the names are kept as 64-bit digests (two names with one digest, as rare as never, refuse the
// later item and keep its source). Safe to use from several threads.
class DestinationNames {
public:
    // `name` in `folder` is taken, or about to be taken, by an item of the job. A claim is kept whatever becomes of
    // the item.
    void claim(QByteArrayView folder, QByteArrayView name);
    // Gives back a claim of an item that did not take the name after all and goes on another way.
    void release(QByteArrayView folder, QByteArrayView name);

    // Whether `name` in `folder` (held open as `fd`), where something is, names what another item of the job claimed:
    // the same name; the entry that answers to it, claimed under the spelling the folder lists it by; or a name spelled
    // otherwise only in case that the folder does not list, which it took for the entry that answers to `name`.
    // `claimed`: the asking item claimed `name` itself (one claim of it is its own).
    bool namesEarlier(QByteArrayView folder, QByteArrayView name, int fd, bool claimed = false);

    // The spelling of the entry that answers to `name` in the folder held open as `fd`, as the folder lists it:
    // `name` itself where it is listed so, else the one entry listed that is `name` spelled otherwise only in case,
    // else (nothing such, or a folder that cannot be read) `name`.
    static QByteArray spellingOf(int fd, QByteArrayView name);

    // The lock of one folder, for a file system that cannot give a name only when it is free: there a copy looks, then
    // renames, and no other copy of the job may take a name in that folder in between.
    QMutex& lockOf(QByteArrayView folder);

private:
    static constexpr std::size_t kLocks = 64;
    std::array<QMutex, kLocks> m_locks; // by the folder's digest
    QMutex m_mutex;                     // guards the two below
    QHash<size_t, int> m_names;         // how often each name was claimed, by the digest of the name with its folder
    QHash<size_t, int> m_folded;        // and by the digest of its case-folded spelling
};
