#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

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

// Writes `data` in place of the file at `path`, all or nothing: a reader sees the old file or the whole new one,
// never a part. Every byte is written to a new file in the same folder and flushed to the disk before that file
// takes the old one's name; a write, flush or close that fails (a full disk, a quota, an I/O error) leaves the old
// file as it was and answers false, with `error` (when given) saying why. The old file is replaced by a rename, so it
// need not be writable itself: the folder must be. A link at `path` is followed, and the new file keeps the old one's
// permission bits. The folder must exist.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);
// The same through `ops`; `written` (when given) receives the identity of the file as written.
bool writeFileAtomically(FileDescriptorOps& ops, const QString& path, const QByteArray& data, QString* error,
                         FileIdentity* written = nullptr);
