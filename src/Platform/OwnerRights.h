#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>
#include <vector>

// The user whose folders hold the folder `path`: the owner of the outermost folder on the way to it that is not
// root's (root where every folder there is root's). Whoever owns a folder on the way may put a link in it and so decide
// where the path leads. Folders that do not exist yet, or cannot be looked at, are not counted. A folder's group says
// nothing of the user's: the rights taken there are the user's own (UserRights).
struct FolderOwner {
    uid_t uid = 0;
    static FolderOwner of(const QString& path);
};

// What file work with the rights of one user has: the user, the user's own primary group and the user's supplementary
// groups, as the user database gives them (as initgroups(3) gives them at a login), never a folder's group.
struct UserRights {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups; // every group of the user, the primary one among them

    // The rights of `uid`; nullopt where they cannot be known soundly, and then `why` says why. A uid that has no entry
    // in the user database (a user removed, files unpacked from elsewhere) has no groups anyone knows of: its rights
    // are its own number as user and as group, with no supplementary group, unless a group of that number has a name
    // (it may be a group of the system's, which the uid was never given): then there are none to take.
    static std::optional<UserRights> of(uid_t uid, QString* why = nullptr);
};

// Where file work in the folder `folder` would have root's own rights (a run as root on a path of root's folders, where
// OwnerRights changes nothing): why users other than root may put a link on the way to it or in it, for root to follow
// there to any file of the system; nullopt where none may, or where the work has a user's rights (a link that user puts
// there leads only where that user may go). Others may do so where a folder on the way, or the folder itself, is
// another user's, or one its group or anyone may write, unless the entry below it is root's and the folder's sticky bit
// keeps others from moving it (as /tmp keeps a folder of root's in it). Work there follows no link and writes nothing,
// as sudoedit refuses to edit in folders others may write. Access control lists are not looked at.
std::optional<QString> othersMayLeadRootAstray(const QString& folder);

// File work in another user's folders done with that user's rights. A run as root on a user's folders (sudo with the
// user's HOME) would otherwise follow a link the user put there to any file of the system, and read or replace it.
// While the object lives, this thread's file-system user and group (setfsuid(2), setfsgid(2)) and its groups become
// those of the user whose folders hold `folder` (FolderOwner), with that user's own groups (UserRights): every file
// reached from there is reached, read and written as that user could, and every file or folder made there is that
// user's. Only the calling thread changes (the program's other threads, Qt's included, keep their rights; a thread
// started from it meanwhile would begin with the user's), so the work must be done on it, start to end, and start no
// thread.
// A run that is not root's, and work in root's own folders, keep the program's own rights. Where the rights cannot be
// taken (or known), taken() is false, problem() says why, and no file work may be done there.
class OwnerRights {
public:
    explicit OwnerRights(const QString& folder);
    ~OwnerRights();
    OwnerRights(const OwnerRights&) = delete;
    OwnerRights& operator=(const OwnerRights&) = delete;

    // The user whose rights the work has: the folder's owner, or the program's own user where nothing changed.
    uid_t user() const { return m_user; }
    // Whether the work has the rights it should: false where the owner's could not be taken.
    bool taken() const { return m_taken; }
    // Why they could not be taken; empty while taken().
    const QString& problem() const { return m_problem; }

private:
    void restore() const;

    uid_t m_user;
    bool m_changed = false;
    bool m_taken = true;
    QString m_problem;
    uid_t m_savedUid = 0;
    gid_t m_savedGid = 0;
    std::vector<gid_t> m_savedGroups;
};
