#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <optional>

// Which file a path names: its device and inode. Two paths of one identity (a hard link, a bind mount, a link
// followed) name one file.
struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const Identity&) const = default;
};

inline size_t qHash(const Identity& id, size_t seed = 0)
{
    return qHashMulti(seed, id.device, id.inode);
}

// The identity of what the path of these bytes names (a link: what it leads to when `followLinks`, else the link);
// nothing when it cannot be looked up, with the errno in `error` when given.
std::optional<Identity> identityOf(const QByteArray& path, bool followLinks, int* error = nullptr);
// The same for a path text (its pathBytes()).
std::optional<Identity> identityOf(const QString& path, bool followLinks);
