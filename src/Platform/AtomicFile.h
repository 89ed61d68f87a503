#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <sys/types.h>

class FileDescriptorOps;
struct stat;

// What tells one file on disk from another, and one state of it from the next: its device and inode, its size and
// the time it was last written (to the nanosecond).
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
    static FileIdentity of(const struct stat& info);
};

// The identity of the file at `path` (a link is followed); nullopt when nothing is there.
std::optional<FileIdentity> fileIdentity(const QString& path);

// The file a write at `path` replaces: a link is followed to what it names, as an editor saves through it.
QString resolvedTarget(const QString& path);

// The name of the user `uid`, or its number where it has none: who owns a file or runs a process, in messages.
QString userName(uid_t uid);
// Makes the folder `path` and the missing folders above it; whether the folder is there. In another user's folders,
// made with that user's rights (OwnerRights), they are that user's.
bool makeFolder(const QString& path);

// Writes `data` in place of the file at `path`, all or nothing: a reader sees the old file or the whole new one,
// never a part. Every byte is written to a new file in the same folder and flushed to the disk before that file
// takes the old one's name; a write, flush or close that fails (a full disk, a quota, an I/O error) leaves the old
// file as it was and answers false, with `error` (when given) saying why. The old file is replaced by a rename, so it
// need not be writable itself: the folder must be. A link at `path` is followed, and the new file keeps the old one's
// permission bits. The folder must exist. Temporaries beside the file that writers which have ended left behind
// (killed between writing and renaming) are removed first.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);
// The same through `ops`; `written` (when given) receives the identity of the file as written.
bool writeFileAtomically(FileDescriptorOps& ops, const QString& path, const QByteArray& data, QString* error,
                         FileIdentity* written = nullptr);

// Keeps a copy of the regular file `from` as the new file `to` in the same folder, leaving `from` as it is: a file of
// its own (its blocks shared where the file system clones, copied otherwise), so that a later change of either never
// shows in the other. The copy keeps the permission bits, is whole and on the disk before it has its name, and never
// takes the place of anything already at `to`. A failure (a full disk) leaves nothing behind; `error` says why.
bool copyFileBeside(FileDescriptorOps& ops, const QString& from, const QString& to, QString* error = nullptr);
