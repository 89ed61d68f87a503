#include "Platform/OwnerRights.h"

#include "Platform/AtomicFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Looks `id` up with one of the C library's re-entrant calls (getpwuid_r, getgrgid_r), with a buffer grown while it
// is too small: 0 and `found` set or null (no entry), or the errno value of a failure.
template <typename Entry, typename Id, typename Call>
int lookUp(Call call, Id id, Entry* entry, std::vector<char>& buffer, Entry** found)
{
    buffer.resize(16384);
    for (;;) {
        *found = nullptr;
        const int failed = call(id, entry, buffer.data(), buffer.size(), found);
        if (failed == ERANGE && buffer.size() < (std::size_t(1) << 24)) {
            buffer.resize(buffer.size() * 4);
            continue;
        }
        // "Not found" is 0 with no entry; some databases say it with ENOENT.
        return failed == ENOENT ? 0 : failed;
    }
}

// The groups of this thread alone: the C library's setgroups() would change every thread's.
bool setThreadGroups(const std::vector<gid_t>& groups)
{
    return ::syscall(SYS_setgroups, groups.size(), groups.data()) == 0;
}

std::vector<gid_t> threadGroups()
{
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<size_t>(count) : 0);
    if (count > 0 && ::getgroups(count, groups.data()) != count)
        groups.clear();
    return groups;
}

// Sets this thread's file-system user; whether it took.
bool setFileSystemUser(uid_t uid)
{
    ::setfsuid(uid);
    return static_cast<uid_t>(::setfsuid(uid)) == uid;
}

bool setFileSystemGroup(gid_t gid)
{
    ::setfsgid(gid);
    return static_cast<gid_t>(::setfsgid(gid)) == gid;
}

} // namespace

FolderOwner FolderOwner::of(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QString prefix;
    for (const QString& part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        prefix += QLatin1Char('/') + part;
        struct stat info {};
        if (::lstat(QFile::encodeName(prefix).constData(), &info) != 0)
            break;
        if (info.st_uid != 0)
            return FolderOwner{info.st_uid};
    }
    return FolderOwner{};
}

std::optional<UserRights> UserRights::of(uid_t uid, QString* why)
{
    const auto refused = [why](const QString& reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    std::vector<char> buffer;
    passwd entry{};
    passwd* user = nullptr;
    if (const int failed = lookUp(::getpwuid_r, uid, &entry, buffer, &user); failed != 0)
        return refused(
            QStringLiteral("the user database could not be read for uid %1 (%2)").arg(uid).arg(errorText(failed)));
    if (!user) {
        // No name, so no groups anyone knows of. Its own number as its group only where no group has that number by
        // name: such a group may be one of the system's (adm, sudo), which this uid was never given.
        std::vector<char> groupBuffer;
        group groupEntry{};
        group* named = nullptr;
        const auto gid = static_cast<gid_t>(uid);
        if (const int failed = lookUp(::getgrgid_r, gid, &groupEntry, groupBuffer, &named); failed != 0)
            return refused(
                QStringLiteral("the group database could not be read for gid %1 (%2)").arg(gid).arg(errorText(failed)));
        if (named)
            return refused(QStringLiteral("uid %1 has no entry in the user database, so its groups are not known, and "
                                          "the group of the same number (%2) is not known to be its own")
                               .arg(uid)
                               .arg(QString::fromLocal8Bit(named->gr_name)));
        return UserRights{uid, gid, {}};
    }
    // The groups a login of the user has (initgroups(3)): the primary one and every group that lists the user.
    std::vector<gid_t> groups(64);
    for (int attempt = 0;; ++attempt) {
        int count = static_cast<int>(groups.size());
        if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) >= 0) {
            groups.resize(static_cast<size_t>(count));
            return UserRights{uid, user->pw_gid, groups};
        }
        if (attempt == 4)
            return refused(QStringLiteral("the groups of %1 could not be read from the group database")
                               .arg(QString::fromLocal8Bit(user->pw_name)));
        groups.resize(static_cast<size_t>(std::max(count, static_cast<int>(groups.size()))) * 2);
    }
}

std::optional<QString> othersMayLeadRootAstray(const QString& folder)
{
    if (::geteuid() != 0 || FolderOwner::of(folder).uid != 0)
        return std::nullopt;
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    for (qsizetype i = 0;; ++i) {
        struct stat info {};
        // The folder an entry lies in, wherever a link to it leads: its own rights say who may change that entry.
        if (::stat(QFile::encodeName(current).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return std::nullopt; // not there yet: the folders above it were looked at
        const bool others = info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        const QString next = i < parts.size() ? QDir::cleanPath(current + QLatin1Char('/') + parts[i]) : QString();
        if (others) {
            struct stat below {};
            const bool kept = !next.isEmpty() && (info.st_mode & S_ISVTX) != 0
                              && ::lstat(QFile::encodeName(next).constData(), &below) == 0 && below.st_uid == 0;
            if (!kept) {
                if (info.st_uid != 0)
                    return QStringLiteral("%1 belongs to %2").arg(current, userName(info.st_uid));
                if (info.st_mode & S_IWOTH)
                    return QStringLiteral("anyone may write %1").arg(current);
                std::vector<char> buffer;
                group entry{};
                group* owning = nullptr;
                lookUp(::getgrgid_r, info.st_gid, &entry, buffer, &owning);
                return QStringLiteral("the group %1 may write %2")
                    .arg(owning ? QString::fromLocal8Bit(owning->gr_name) : QString::number(info.st_gid), current);
            }
        }
        if (next.isEmpty())
            return std::nullopt;
        current = next;
    }
}

OwnerRights::OwnerRights(const QString& folder) : m_user(::geteuid())
{
    if (m_user != 0)
        return; // the program's own rights are all it has
    const FolderOwner owner = FolderOwner::of(folder);
    if (owner.uid == 0)
        return;
    const std::optional<UserRights> rights = UserRights::of(owner.uid, &m_problem);
    if (!rights) {
        m_taken = false;
        return;
    }
    m_savedGroups = threadGroups();
    m_savedUid = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
    m_savedGid = static_cast<gid_t>(::setfsgid(static_cast<gid_t>(-1)));
    m_changed = true;
    // The user last: once it is no longer root, the rights to change the rest remain, those over files do not.
    if (setThreadGroups(rights->groups) && setFileSystemGroup(rights->gid) && setFileSystemUser(rights->uid)) {
        m_user = owner.uid;
        return;
    }
    // Refused (a root whose capabilities were taken, a user this user namespace does not map): no file work is done.
    restore();
    m_changed = false;
    m_taken = false;
    m_problem = QStringLiteral("this process may not take the rights of uid %1").arg(owner.uid);
}

void OwnerRights::restore() const
{
    setFileSystemUser(m_savedUid);
    setFileSystemGroup(m_savedGid);
    setThreadGroups(m_savedGroups);
}

OwnerRights::~OwnerRights()
{
    if (m_changed)
        restore();
}
