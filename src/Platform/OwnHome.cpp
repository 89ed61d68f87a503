#include "Platform/OwnHome.h"

#include "Platform/DefaultsStore.h"
#include "Platform/OwnerRights.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace {

// Whether the folder `path` names lies in the folders of another user than the one the program runs as (root's own
// folders count as no user's).
bool isOtherUsers(const QByteArray& path)
{
    const uid_t owner = FolderOwner::of(QFile::decodeName(path)).uid;
    return owner != 0 && owner != ::geteuid();
}

} // namespace

void keepOwnFilesInOwnHome()
{
    fixConfigHome();
    const QByteArray givenHome = qgetenv("HOME");
    if (QDir::isAbsolutePath(QFile::decodeName(givenHome)) && isOtherUsers(givenHome)) {
        const passwd* user = ::getpwuid(::geteuid());
        if (user && user->pw_dir && *user->pw_dir && QByteArray(user->pw_dir) != givenHome) {
            // The X libraries read the authority file of the home when none is named: the given one still lets the
            // program reach the display it was started on.
            const QByteArray authority = givenHome + "/.Xauthority";
            if (qEnvironmentVariableIsEmpty("XAUTHORITY") && QFileInfo::exists(QFile::decodeName(authority)))
                qputenv("XAUTHORITY", authority);
            qputenv("HOME", QByteArray(user->pw_dir));
        }
    }
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const QByteArray folder = qgetenv(name);
        if (!folder.isEmpty() && isOtherUsers(folder))
            qunsetenv(name);
    }
}
