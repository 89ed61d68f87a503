#pragma once

#include <QString>

#include <sys/types.h>
#include <vector>

// The user whose folders hold the folder `path`: the owner of the outermost folder on the way to it that is not
// root's (root where every folder there is root's). Whoever owns a folder on the way may put a link in it and so decide
// where the path leads. Folders that do not exist yet, or cannot be looked at, are not counted.
struct FolderOwner {
    uid_t uid = 0;
    gid_t gid = 0; // the group of that folder
    static FolderOwner of(const QString& path);
};

// File work in another user's folders done with that user's rights. A run as root on a user's folders (sudo with the
// user's HOME) would otherwise follow a link the user put there to any file of the system, and read or replace it.
// While the object lives, this thread's file-system user and group (setfsuid(2), setfsgid(2)) and its groups become
// those of the user whose folders hold `folder` (FolderOwner): every file reached from there is reached, read and
// written as that user could, and every file or folder made there is that user's. Only the calling thread changes
// (the program's other threads, Qt's included, keep their rights; a thread started from it meanwhile would begin with
// the user's), so the work must be done on it, start to end, and start no thread.
// A run that is not root's, and work in root's own folders, keep the program's own rights. Where the rights cannot be
// taken, taken() is false and no file work may be done there.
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

private:
    void restore() const;

    uid_t m_user;
    bool m_changed = false;
    bool m_taken = true;
    uid_t m_savedUid = 0;
    gid_t m_savedGid = 0;
    std::vector<gid_t> m_savedGroups;
};
