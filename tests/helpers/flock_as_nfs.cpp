// Preloaded into a program (LD_PRELOAD) to give it the locks of a network file system: flock(2) on a file open only
// for reading fails with EBADF, as NFS's emulation of flock with byte-range locks does; with QUILL_FLOCK_AS=nolocks in
// the environment every flock fails with ENOLCK, as on NFS without its lock service.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>

extern "C" int flock(int fd, int operation)
{
    const char* mode = std::getenv("QUILL_FLOCK_AS");
    if (mode && std::strcmp(mode, "nolocks") == 0) {
        errno = ENOLCK;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    using Flock = int (*)(int, int);
    static const auto real = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    return real ? real(fd, operation) : (errno = ENOSYS, -1);
}
