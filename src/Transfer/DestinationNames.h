#pragma once

#include <QMutex>
#include <QSet>
#include <QString>

#include <fcntl.h>

// The destination paths a job put something at: a file put in place, a folder made or merged into. A later item whose
// destination already names one of them must not replace it. That is decided by name, never by inode number: a file
// system without stable inode numbers (many through FUSE) gives one file a new number for each name, and a number
// freed by another program's replace is given out again. A name can meet an earlier one spelled otherwise where the
// folder folds case (exFAT, FAT, a case-insensitive ext4 folder): the folder's listing then shows the earlier
// spelling and not the new one. A job may put tens of thousands of files: the paths are kept as 64-bit digests (two
// paths with one digest, as rare as never, refuse the later item and keep its source). Safe to use from several
// threads.
class DestinationNames {
public:
    // `path` (clean, local) now holds what the job put there.
    void record(const QString& path);

    // Whether `path`, where something is, names what the job put at a recorded path: the same path, or one spelled
    // otherwise only in case that the folder holding `path` takes for the same name. `folder`: that folder held open
    // (AT_FDCWD: reached by its path).
    bool namesEarlier(const QString& path, int folder = AT_FDCWD);

    // Whether the folder holding `path` lists its last component spelled exactly so (a folder that cannot be read
    // counts as listing it).
    static bool isListed(const QString& path, int folder);

private:
    QMutex m_mutex;
    QSet<size_t> m_paths;  // the digests of the recorded paths
    QSet<size_t> m_folded; // and of their case-folded spellings
};
