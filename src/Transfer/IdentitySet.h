#pragma once

#include "Transfer/TransferPaths.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <array>

// A set of files by identity that several threads add to and ask at once. It is split in shards, each under a lock of
// its own, so that copies running side by side seldom wait for one another.
class IdentitySet {
public:
    void insert(const Identity& id)
    {
        Shard& s = shard(id);
        QMutexLocker lock(&s.mutex);
        s.ids.insert(id);
    }

    bool contains(const Identity& id)
    {
        Shard& s = shard(id);
        QMutexLocker lock(&s.mutex);
        return s.ids.contains(id);
    }

private:
    static constexpr std::size_t kShards = 16;
    struct Shard {
        QMutex mutex;
        QSet<Identity> ids;
    };
    Shard& shard(const Identity& id) { return m_shards[qHash(id) % kShards]; }

    std::array<Shard, kShards> m_shards;
};
