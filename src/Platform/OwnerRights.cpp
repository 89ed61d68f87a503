#include "Platform/OwnerRights.h"

#include <QDir>
#include <QFile>

#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The groups of the user `uid` as the user database lists them (with `fallback` where it does not know the user).
std::vector<gid_t> groupsOf(uid_t uid, gid_t fallback)
{
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {fallback};
    std::vector<gid_t> groups(64);
    for (int attempt = 0; attempt < 4; ++attempt) {
        int count = static_cast<int>(groups.size());
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) >= 0) {
            groups.resize(static_cast<size_t>(count));
            return groups;
        }
        groups.resize(static_cast<size_t>(count) + 16);
    }
    return {found->pw_gid};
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
            return FolderOwner{info.st_uid, info.st_gid};
    }
    return FolderOwner{};
}

OwnerRights::OwnerRights(const QString& folder) : m_user(::geteuid())
{
    if (m_user != 0)
        return; // the program's own rights are all it has
    const FolderOwner owner = FolderOwner::of(folder);
    if (owner.uid == 0)
        return;
    const std::vector<gid_t> groups = groupsOf(owner.uid, owner.gid);
    m_savedGroups = threadGroups();
    m_savedUid = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
    m_savedGid = static_cast<gid_t>(::setfsgid(static_cast<gid_t>(-1)));
    m_changed = true;
    // The user last: once it is no longer root, the rights to change the rest remain, those over files do not.
    if (setThreadGroups(groups) && setFileSystemGroup(owner.gid) && setFileSystemUser(owner.uid)) {
        m_user = owner.uid;
        return;
    }
    // Refused (a root whose capabilities were taken, a user this user namespace does not map): no file work is done.
    restore();
    m_changed = false;
    m_taken = false;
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
