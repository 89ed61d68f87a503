#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <deque>
#include <functional>
#include <sys/stat.h>
#include <vector>

// Walks a folder tree in pre-order and hands over each entry below the root with its own attributes (lstat), read
// relative to the descriptor of the folder that holds it: a folder of thousands of files costs one listing and one
// short lookup per entry, and nothing is allocated per entry. Links are never walked into.
class DirectoryWalker {
public:
    struct Entry {
        QByteArrayView path;               // the root, "/" and the names below it, as the file system spells them
        QByteArrayView name;               // the entry's own name
        const struct stat* info = nullptr; // its attributes; null when they cannot be read (`error` says why)
        int error = 0;                     // why the attributes cannot be read, or why this folder cannot be listed
    };
    using Visit = std::function<void(const Entry&)>;

    // Visits every entry below the folder `root` (a link there is followed), each folder before what it holds. A
    // folder below the root that cannot be listed is visited once, with its attributes and the reason. Returns 0, or
    // the error that kept the root itself from being listed.
    int walk(const QByteArray& root, const Visit& visit);

private:
    struct Listed {
        qsizetype nameAt = 0; // in the level's names
        qsizetype nameLength = 0;
        struct stat info {};
        int error = 0;
    };
    struct Level {
        QByteArray names;
        std::vector<Listed> entries;
    };

    // Lists the open folder `fd` into the level at `depth` and closes it; 0 or the error that stopped the listing.
    int list(int fd, std::size_t depth);
    // Visits the entries listed at `depth`, below the folder `m_path` names (ending in "/").
    void visitLevel(std::size_t depth, const Visit& visit);

    QByteArray m_path;
    std::deque<Level> m_levels; // one listing a depth, kept for the next folder at that depth
    std::vector<char> m_buffer;
};
