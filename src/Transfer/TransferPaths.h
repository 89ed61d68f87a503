#pragma once

#include "Platform/Paths/Identity.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

// Path text and file helpers of the transfer run (a file's identity: Platform/Paths/Identity.h). Paths are local and,
// unless said otherwise, clean.
namespace TransferPaths {

// The path's non-empty components.
QStringList components(const QString& cleanPath);
// The path with "." and ".." resolved and no trailing "/".
QString standardizedPath(const QString& path);
// The last non-empty component, or "/" when there is none.
QString lastComponent(QStringView path);
// The folder that holds `cleanPath` ("/" for a top-level entry).
QString parentPath(const QString& cleanPath);
// The path with every link resolved (the longest existing leading part resolved, the rest appended).
QString resolvedPath(const QString& path);

// fstatat() that also says which mount the entry was reached through (0 where the system does not tell): a rename
// reaches only within one mount, also where two mounts show one file system. 0, or the errno.
// Where statx() is refused (an old kernel, a sandbox's system call filter: ENOSYS, EPERM) it is fstatat(), and the
// mount is not known: a rename is then tried wherever the device is the same, and answers for itself.
int statAt(int folder, const char* path, int flags, struct stat& info, quint64& mount);
// The statx() call statAt() makes, replaceable for tests (null: the system's); returns the one it replaces. A
// replacement also forgets a refusal seen so far.
using StatxCall = int (*)(int folder, const char* path, int flags, unsigned mask, struct statx* out);
StatxCall replaceStatx(StatxCall call);
bool isFolder(const QString& path, bool followLinks);

// Whether two items of these sources could have one destination: when two share a name, or one is not spelled as
// its clean path (its items' paths then need cleaning to say where they go).
bool sourcesCanShareDestinations(const QStringList& sources);

} // namespace TransferPaths
