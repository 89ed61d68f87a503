#include "Transfer/TemporaryFiles.h"

#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace TemporaryFiles {

namespace {

constexpr QByteArrayView kTag(".quillmarsh-");
constexpr QByteArrayView kSuffix(".part");
constexpr qsizetype kCheckLength = 8;

QByteArray readShortFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray text(1024, Qt::Uninitialized);
    ssize_t n = -1;
    do
        n = ::read(fd, text.data(), static_cast<size_t>(text.size()));
    while (n < 0 && errno == EINTR);
    ::close(fd);
    text.truncate(n < 0 ? 0 : n);
    return text;
}

// When the process `pid` started (the 22nd field of its stat line), if it runs.
std::optional<quint64> startOf(pid_t pid)
{
    const QByteArray line = readShortFile("/proc/" + QByteArray::number(pid) + "/stat");
    const qsizetype name = line.lastIndexOf(')'); // the command's name may hold spaces and parentheses
    if (name < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(name + 2).split(' '); // from the 3rd field on
    constexpr qsizetype kStart = 22 - 3;
    bool ok = false;
    const quint64 start = fields.value(kStart).toULongLong(&ok);
    return ok ? std::optional<quint64>(start) : std::nullopt;
}

// The inode number of this process's pid namespace (0 when it cannot be read).
quint64 currentPidNamespace()
{
    struct stat info {};
    return ::stat("/proc/self/ns/pid", &info) == 0 ? static_cast<quint64>(info.st_ino) : 0;
}

// Whether /proc shows the processes of this pid namespace: only then does it prove a pid gone.
bool procShowsOwnNamespace()
{
    char self[32] = {};
    const ssize_t n = ::readlink("/proc/self", self, sizeof self - 1);
    return n > 0 && QByteArray(self, n).toLongLong() == ::getpid();
}

const QByteArray& currentBoot()
{
    static const QByteArray boot =
        readShortFile("/proc/sys/kernel/random/boot_id").trimmed().replace('-', QByteArray()).left(8);
    return boot;
}

QByteArray checkOf(QByteArrayView named)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("quillmarsh temporary\n"));
    hash.addData(named);
    return hash.result().toHex().left(kCheckLength);
}

bool isHex(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

bool isDecimal(QByteArrayView text)
{
    return !text.isEmpty() && text.size() <= 20
           && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The writer a temporary's name proves, or nothing for any other name.
std::optional<Writer> writerOf(QByteArrayView name)
{
    if (!name.startsWith('.') || !name.endsWith(kSuffix))
        return std::nullopt;
    const qsizetype at = name.lastIndexOf(kTag);
    if (at < 0)
        return std::nullopt;
    const QByteArrayView body = name.sliced(at + kTag.size(), name.size() - at - kTag.size() - kSuffix.size());
    QList<QByteArray> parts = body.toByteArray().split('-');
    // An earlier version's name has no pid namespace.
    const bool saysNamespace = parts.size() == 6;
    const QByteArray pidNamespace = saysNamespace ? parts.takeAt(3) : QByteArray("0");
    if (parts.size() != 5 || !isDecimal(parts[0]) || !isDecimal(parts[1]) || parts[2].size() != 8 || !isHex(parts[2])
        || !isDecimal(pidNamespace) || !isHex(parts[3]) || parts[4].size() != kCheckLength || !isHex(parts[4]))
        return std::nullopt;
    const qsizetype checkAt = name.size() - kSuffix.size() - kCheckLength;
    if (checkOf(name.first(checkAt - 1)) != parts[4])
        return std::nullopt;
    return Writer{static_cast<pid_t>(parts[0].toLongLong()), parts[1].toULongLong(), parts[2],
                  pidNamespace.toULongLong()};
}

// How long a temporary whose writer is not proven gone stays.
constexpr time_t kLongStale = 24 * 60 * 60;

// Removes the entry `name` of the open folder `folder` when it is a leftover of the caller's own.
void removeIfLeft(int folder, const char* name)
{
    const State state = stateOf(name);
    if (state != State::Left && state != State::Unproven)
        return;
    struct stat info {};
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))
        || info.st_uid != ::geteuid())
        return;
    if (state == State::Unproven && ::time(nullptr) - info.st_mtim.tv_sec < kLongStale)
        return;
    ::unlinkat(folder, name, 0);
}

} // namespace

const Writer& self()
{
    static const Writer writer{::getpid(), startOf(::getpid()).value_or(0), currentBoot(), currentPidNamespace()};
    return writer;
}

QByteArray pathFor(const QByteArray& folder, QByteArrayView finalName, const Writer& writer)
{
    return folder + '/' + nameFor(finalName, writer);
}

QByteArray nameFor(QByteArrayView finalName, const Writer& writer)
{
    // A name with a long own name goes without it: a name may be 255 bytes long.
    QByteArray leaf = finalName.size() > 160 ? QByteArray(".") : '.' + finalName.toByteArray() + '.';
    leaf += "quillmarsh-" + QByteArray::number(writer.pid) + '-' + QByteArray::number(writer.start) + '-' + writer.boot
            + '-' + QByteArray::number(writer.pidNamespace) + '-'
            + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    leaf += '-' + checkOf(leaf) + kSuffix.toByteArray();
    return leaf;
}

State stateOf(QByteArrayView name)
{
    const std::optional<Writer> writer = writerOf(name);
    if (!writer)
        return State::NotOurs;
    // Another boot's writer may be another machine writing into the same shared folder: not proven gone either.
    if (writer->boot != currentBoot())
        return State::Unproven;
    if (*writer == self())
        return State::Live;
    // A pid proves a writer gone only in the namespace it counts in, and only where /proc shows that namespace.
    static const bool provable = procShowsOwnNamespace() && self().pidNamespace != 0;
    if (!provable || writer->pidNamespace != self().pidNamespace)
        return State::Unproven;
    const std::optional<quint64> start = startOf(writer->pid);
    return start && *start == writer->start ? State::Live : State::Left;
}

void removeLeftovers(const QByteArray& folder, int at)
{
    const int fd = ::openat(at, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArrayView name(entry->d_name);
        if (name.endsWith(kSuffix) && name.contains(kTag))
            removeIfLeft(fd, entry->d_name);
    }
    ::closedir(listing);
}

void removeLeftover(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? path.left(slash) : QByteArray("/");
    const int fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    removeIfLeft(fd, path.constData() + slash + 1);
    ::close(fd);
}

} // namespace TemporaryFiles
