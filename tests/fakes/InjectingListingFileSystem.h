#pragma once

#include "Core/Interaction/SubfolderListing.h"

#include <QByteArrayList>
#include <QThread>

#include <cerrno>
#include <cstring>

// The real file-system calls with failures injected by name: an entry whose type the folder does not report (so it
// must be looked up), a lookup that fails, a folder whose reading breaks off after some entries.
class InjectingListingFileSystem final : public ListingFileSystem {
public:
    QByteArrayList unknownType; // entries reported as DT_UNKNOWN
    QByteArrayList failingStat; // entries whose lookup fails with statError
    int statError = EACCES;
    int failReadAfter = -1;     // visible entries read before the folder's reading fails with EIO (-1: never)
    QByteArrayList failingOpen; // folders (by name) that cannot be opened: EACCES
    QList<QThread*> openedOn;   // the thread of every folder opened

    DIR* openDirectory(const char* path) override
    {
        openedOn.append(QThread::currentThread());
        m_read = 0;
        QByteArray folder(path);
        if (folder.endsWith('/'))
            folder.chop(1);
        if (failingOpen.contains(folder.mid(folder.lastIndexOf('/') + 1))) {
            errno = EACCES;
            return nullptr;
        }
        return ListingFileSystem::openDirectory(path);
    }
    dirent* readEntry(DIR* dir) override
    {
        dirent* entry = ListingFileSystem::readEntry(dir);
        if (entry && entry->d_name[0] != '.') {
            if (failReadAfter >= 0 && m_read >= failReadAfter) {
                errno = EIO;
                return nullptr;
            }
            ++m_read;
        }
        if (entry && unknownType.contains(QByteArray(entry->d_name)))
            entry->d_type = DT_UNKNOWN;
        return entry;
    }
    int statEntry(const char* path, bool followLinks, struct stat* st) override
    {
        const char* slash = std::strrchr(path, '/');
        if (failingStat.contains(QByteArray(slash ? slash + 1 : path))) {
            errno = statError;
            return -1;
        }
        return ListingFileSystem::statEntry(path, followLinks, st);
    }

private:
    int m_read = 0;
};
