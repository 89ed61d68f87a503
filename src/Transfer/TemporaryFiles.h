#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <fcntl.h>
#include <sys/types.h>

// The names of the temporary files copies are written under before they take their own. A name says which process
// wrote it: ".<name>.quillmarsh-<pid>-<start>-<boot>-<pidns>-<random>-<check>.part", where <start> is when that
// process started (so a pid used again later is told apart), <boot> names the system's boot, <pidns> the pid
// namespace the pid counts in (the inode number of its /proc/<pid>/ns/pid), and <check> is a digest of all the name
// before it, so that a name a user typed by hand is not taken for one. A later run can so tell a live copy's file from
// the leftover of a writer that died (killed) and from a user's own file. A pid says nothing in another pid namespace
// (a copy in a container is pid 1 there) nor on another boot (the machine went down since, or another machine writes
// into the same shared folder): such a file, and one of an earlier version whose name has no <pidns>, is left unless
// it is older than a day.
namespace TemporaryFiles {

// Which process wrote a temporary file.
struct Writer {
    pid_t pid = 0;
    quint64 start = 0;        // the process's start time, in clock ticks after boot
    QByteArray boot;          // the first 8 hex digits of the boot's id
    quint64 pidNamespace = 0; // 0: not said (a name of an earlier version)
    bool operator==(const Writer&) const = default;
};

// This process.
const Writer& self();

// A new temporary name in `folder` for the file that is to be called `finalName` there (its own name left out when
// long), written by `writer`.
QByteArray pathFor(const QByteArray& folder, QByteArrayView finalName, const Writer& writer = self());
// The same name alone, without its folder.
QByteArray nameFor(QByteArrayView finalName, const Writer& writer = self());

enum class State {
    NotOurs,  // not a temporary file's name (a user's file, also one merely named alike)
    Live,     // the writer runs: a copy under way
    Left,     // the writer is gone: what it left is nobody's
    Unproven, // the writer may run where this process cannot see it (another pid namespace, another machine): left
              // unless long stale
};
// What the entry named `name` is.
State stateOf(QByteArrayView name);

// Removes the leftovers of writers that are gone from the folder `folder`: files (and links) of the caller's own with
// a temporary's name, whose writer is gone or, not proven to run, that are older than a day. Anything else stays.
// `at`: a folder held open that `folder` is relative to.
void removeLeftovers(const QByteArray& folder, int at = AT_FDCWD);
// Removes the entry at `path` when it is such a leftover.
void removeLeftover(const QByteArray& path);

} // namespace TemporaryFiles
