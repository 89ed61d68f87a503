#include "Platform/OwnerRights.h"
#include "support/PlantedLinks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <future>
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
    EXPECT_EQ(made.st_gid, kUser);
    EXPECT_EQ(openError(toOthers), 0) << "root's rights did not come back";
    EXPECT_EQ(planted.snapshot(), before);
    EXPECT_EQ(OwnerRights(QDir::tempPath()).user(), 0u);
}
