#pragma once

#include <QByteArray>

// The temporary files of unfinished copies that this program has made and not yet named or removed, by path. A job
// that gathers a folder another job is copying into leaves those out, and only those: a user's own file that merely
// looks like one is transferred as any other.
namespace TemporaryFiles {

void add(const QByteArray& path);
void remove(const QByteArray& path);
bool contains(const QByteArray& path);

} // namespace TemporaryFiles
