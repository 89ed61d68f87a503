#include "Platform/OwnerRights.h"
#include "support/PlantedLinks.h"
#include "support/TemporaryAccounts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <future>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kUser = 1001;

// 0 when the file opens for reading, else the errno value.
int openError(const QString& path, int flags = O_RDONLY)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// A file of root's with the group `gid` and the mode `mode`, in the root-owned folder `folder`.
QString rootsFile(const QTemporaryDir& folder, const QString& name, gid_t gid, mode_t mode)
{
    const QString path = folder.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write("root's file for a group\n") <= 0)
        return {};
    f.close();
    const QByteArray encoded = QFile::encodeName(path);
    return ::chown(encoded.constData(), 0, gid) == 0 && ::chmod(encoded.constData(), mode) == 0 ? path : QString();
}

// This thread's file-system group and its groups, as the kernel has them.
struct ThreadIdentity {
    gid_t fileSystemGroup = 0;
    std::vector<gid_t> groups;
};
ThreadIdentity threadIdentity()
{
    QFile status(QStringLiteral("/proc/thread-self/status"));
    ThreadIdentity identity;
    if (!status.open(QIODevice::ReadOnly))
        return identity;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (line.startsWith("Gid:") && fields.size() == 5)
            identity.fileSystemGroup = fields[4].toUInt();
        if (line.startsWith("Groups:"))
            for (qsizetype i = 1; i < fields.size(); ++i)
                if (!fields[i].isEmpty())
                    identity.groups.push_back(fields[i].toUInt());
    }
    std::sort(identity.groups.begin(), identity.groups.end());
    return identity;
}

// The primary group the user database gives `uid`; the uid's own number where it has no entry.
gid_t primaryGroupOf(uid_t uid)
{
    const passwd* user = ::getpwuid(uid);
    return user ? user->pw_gid : static_cast<gid_t>(uid);
}

} // namespace

// Work in a user's folder done by root has that user's rights, on the working thread only: a link the user planted
// there reaches neither root's file nor another user's, what is made there is the user's, and the program's other
// threads, and the working thread afterwards, keep root's rights. Whose folder it is goes by the outermost folder on
// the way that is not root's.
TEST(OwnerRights, WorkInAUsersFolderHasThatUsersRightsOnItsThreadOnly)
{
    PlantedLinks planted;
    if (!planted.ready())
        GTEST_SKIP() << "taking another user's rights needs root";
    QTemporaryDir home;
    const QByteArray homeName = QFile::encodeName(home.path());
    ASSERT_EQ(::chown(homeName.constData(), kUser, kUser), 0);
    const QString others = home.filePath(QStringLiteral("others"));
    ASSERT_TRUE(QDir().mkpath(others));
    ASSERT_EQ(::chown(QFile::encodeName(others).constData(), PlantedLinks::otherUser, PlantedLinks::otherUser), 0);

    const struct {
        QString folder;
        uid_t owner;
    } owners[] = {{QStringLiteral("/"), 0},
                  {QDir::tempPath(), 0},
                  {home.path(), kUser},
                  {home.filePath(QStringLiteral("not/made/yet")), kUser},
                  {others, kUser}};
    for (const auto& o : owners)
        EXPECT_EQ(FolderOwner::of(o.folder).uid, o.owner) << qPrintable(o.folder);

    const QString toRoots = home.filePath(QStringLiteral("to-root"));
    const QString toOthers = home.filePath(QStringLiteral("to-other"));
    ASSERT_TRUE(QFile::link(planted.rootsFile(), toRoots));
    ASSERT_TRUE(QFile::link(planted.othersFile(), toOthers));
    const std::string before = planted.snapshot();
    // A thread of the program's that runs meanwhile (one started while the rights are taken would begin with them).
    std::promise<void> taken;
    std::future<int> elsewhere = std::async(std::launch::async, [&, when = taken.get_future()]() mutable {
        when.wait();
        return openError(planted.othersFile());
    });
    {
        const OwnerRights rights(home.path());
        EXPECT_TRUE(rights.taken());
        EXPECT_EQ(rights.user(), kUser);
        EXPECT_EQ(openError(toRoots, O_WRONLY), EACCES);
        EXPECT_EQ(openError(toOthers), EACCES);
        EXPECT_EQ(openError(home.filePath(QStringLiteral("made")), O_WRONLY | O_CREAT), 0);
        taken.set_value();
        EXPECT_EQ(elsewhere.get(), 0) << "another thread lost root's rights";
    }
    struct stat made {};
    ASSERT_EQ(::stat(QFile::encodeName(home.filePath(QStringLiteral("made"))).constData(), &made), 0);
    EXPECT_EQ(made.st_uid, kUser);
    EXPECT_EQ(made.st_gid, primaryGroupOf(kUser));
    EXPECT_EQ(openError(toOthers), 0) << "root's rights did not come back";
    EXPECT_EQ(planted.snapshot(), before);
    EXPECT_EQ(OwnerRights(QDir::tempPath()).user(), 0u);
}

// Work in a user's folder has the user's own primary group and the user's own supplementary groups, as a login of the
// user has them, never the group of the folder: a home "user:other-group 0750" does not let a link the user planted
// there reach a file of that group's, and what is made there has the user's own group.
TEST(OwnerRights, WorkInAUsersFolderHasTheUsersOwnGroupsNeverTheFolders)
{
    if (!TemporaryAccounts::usable())
        GTEST_SKIP() << "making users needs root and the shadow tools";
    TemporaryAccounts accounts;
    const std::optional<gid_t> own = accounts.addGroup();
    const std::optional<gid_t> extra = accounts.addGroup();
    const std::optional<gid_t> folders = accounts.addGroup();
    ASSERT_TRUE(own && extra && folders);
    const std::optional<uid_t> user = accounts.addUser(*own, {*extra});
    ASSERT_TRUE(user);
    QTemporaryDir home;
    const QByteArray homeName = QFile::encodeName(home.path());
    ASSERT_EQ(::chown(homeName.constData(), *user, *folders), 0);
    ASSERT_EQ(::chmod(homeName.constData(), 0750), 0);
    QTemporaryDir roots;
    ASSERT_EQ(::chmod(QFile::encodeName(roots.path()).constData(), 0755), 0);
    const QString foldersFile = rootsFile(roots, QStringLiteral("folders-group"), *folders, 0660);
    const QString extraFile = rootsFile(roots, QStringLiteral("extra-group"), *extra, 0640);
    const QString ownFile = rootsFile(roots, QStringLiteral("own-group"), *own, 0640);
    ASSERT_FALSE(foldersFile.isEmpty() || extraFile.isEmpty() || ownFile.isEmpty());
    {
        const OwnerRights rights(home.path());
        ASSERT_TRUE(rights.taken()) << qPrintable(rights.problem());
        EXPECT_EQ(rights.user(), *user);
        EXPECT_EQ(openError(foldersFile), EACCES) << "the folder's group reaches its files";
        EXPECT_EQ(openError(foldersFile, O_WRONLY), EACCES);
        EXPECT_EQ(openError(extraFile), 0) << "a supplementary group of the user's is missing";
        EXPECT_EQ(openError(ownFile), 0) << "the user's own group is missing";
        const ThreadIdentity identity = threadIdentity();
        EXPECT_EQ(identity.fileSystemGroup, *own);
        std::vector<gid_t> expected{*own, *extra};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(identity.groups, expected);
        EXPECT_EQ(openError(home.filePath(QStringLiteral("made")), O_WRONLY | O_CREAT), 0);
    }
    struct stat made {};
    ASSERT_EQ(::stat(QFile::encodeName(home.filePath(QStringLiteral("made"))).constData(), &made), 0);
    EXPECT_EQ(made.st_uid, *user);
    EXPECT_EQ(made.st_gid, *own);
    EXPECT_EQ(threadIdentity().fileSystemGroup, 0u) << "root's group did not come back";
}

// A folder owner the user database does not know (a user removed, files unpacked from elsewhere) has no groups anyone
// knows of: the work has its own number as user and group and no supplementary group, never the folder's group. Where
// a group of that number has a name (it may be one of the system's), no rights are taken and nothing is done there.
TEST(OwnerRights, AUserWithoutANameWorksWithItsOwnNumberAndNoGroups)
{
    if (!TemporaryAccounts::usable())
        GTEST_SKIP() << "taking another user's rights and making a group need root and the shadow tools";
    TemporaryAccounts accounts;
    const uid_t nameless = TemporaryAccounts::namelessId();
    const gid_t foldersGroup = static_cast<gid_t>(TemporaryAccounts::namelessId());
    QTemporaryDir home;
    const QByteArray homeName = QFile::encodeName(home.path());
    ASSERT_EQ(::chown(homeName.constData(), nameless, foldersGroup), 0);
    ASSERT_EQ(::chmod(homeName.constData(), 0750), 0);
    QTemporaryDir roots;
    ASSERT_EQ(::chmod(QFile::encodeName(roots.path()).constData(), 0755), 0);
    const QString foldersFile = rootsFile(roots, QStringLiteral("folders-group"), foldersGroup, 0660);
    ASSERT_FALSE(foldersFile.isEmpty());
    {
        const OwnerRights rights(home.path());
        ASSERT_TRUE(rights.taken()) << qPrintable(rights.problem());
        EXPECT_EQ(openError(foldersFile), EACCES) << "the folder's group reaches its files";
        const ThreadIdentity identity = threadIdentity();
        EXPECT_EQ(identity.fileSystemGroup, static_cast<gid_t>(nameless));
        EXPECT_TRUE(identity.groups.empty());
        EXPECT_EQ(openError(home.filePath(QStringLiteral("made")), O_WRONLY | O_CREAT), 0);
    }
    struct stat made {};
    ASSERT_EQ(::stat(QFile::encodeName(home.filePath(QStringLiteral("made"))).constData(), &made), 0);
    EXPECT_EQ(made.st_uid, nameless);
    EXPECT_EQ(made.st_gid, static_cast<gid_t>(nameless));

    // A group now has the number of a uid that has no name.
    const std::optional<gid_t> named = accounts.addGroup();
    ASSERT_TRUE(named);
    ASSERT_EQ(::getpwuid(static_cast<uid_t>(*named)), nullptr);
    ASSERT_EQ(::chown(homeName.constData(), static_cast<uid_t>(*named), foldersGroup), 0);
    const OwnerRights refused(home.path());
    EXPECT_FALSE(refused.taken());
    EXPECT_TRUE(refused.problem().contains(QString::fromLocal8Bit(::getgrgid(*named)->gr_name)))
        << qPrintable(refused.problem());
    EXPECT_EQ(openError(foldersFile, O_WRONLY), 0) << "root's rights were given up";
}

// A run as root tells where others may put a link for it to follow: a folder of root's on the way, or the folder
// itself, that a group or anyone may write, or another user's; never a folder of root's that only root may write, nor
// one whose sticky bit keeps others from moving root's entry in it (as /tmp does), nor work with a user's rights.
TEST(OwnerRights, ARunAsRootTellsWhereOthersMayPutALinkOnTheWay)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a run as root works with root's own rights";
    QTemporaryDir top; // 0700, root's, in /tmp (1777)
    const auto folder = [&](const QString& name, mode_t mode, uid_t owner = 0) {
        const QString path = top.filePath(name);
        QDir().mkpath(path);
        const QByteArray encoded = QFile::encodeName(path);
        return ::chown(encoded.constData(), owner, owner) == 0 && ::chmod(encoded.constData(), mode) == 0 ? path
                                                                                                          : QString();
    };
    const QString roots = folder(QStringLiteral("roots"), 0755);
    const QString team = folder(QStringLiteral("team"), 02775);
    const QString open = folder(QStringLiteral("open"), 0777);
    const QString sticky = folder(QStringLiteral("sticky"), 01777);
    const QString rootsInSticky = folder(QStringLiteral("sticky/roots"), 0755);
    const QString below = folder(QStringLiteral("team/below"), 0755);
    const QString users = folder(QStringLiteral("users"), 0775, PlantedLinks::otherUser);
    struct Case {
        QString folder;
        const char* said; // nullptr: nobody but root
    };
    const Case cases[] = {
        {top.path(), nullptr},
        {roots, nullptr},
        {team, "the group root may write"},
        {below, "may write"}, // its folder may be moved away and a link put in its place
        {open, "anyone may write"},
        {sticky, "anyone may write"},
        {rootsInSticky, nullptr},
        {sticky + QStringLiteral("/not-made-yet"), "anyone may write"}, // others may make it first
        {users, nullptr},                                               // worked on with that user's rights
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.folder));
        const std::optional<QString> found = othersMayLeadRootAstray(c.folder);
        if (!c.said) {
            EXPECT_FALSE(found) << qPrintable(*found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->contains(QLatin1String(c.said))) << qPrintable(*found);
    }
}
