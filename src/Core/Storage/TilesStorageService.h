#pragma once

#include "Core/Storage/TilesConfig.h"

#include <QString>

#include <optional>

// Reads and writes the four tile sets in the application's defaults store, each as one JSON document (a data value)
// under "tc" (set 1) or "tc" + the set number.
class TilesStorageService {
public:
    TilesStorageService() = delete;

    // The set, or nullopt when nothing readable is stored under its key. A stored value that cannot be read is first
    // copied aside (see unreadableKey()), so no later save loses it.
    static std::optional<TilesConfig> loadTilesConfig(int set);
    // Writes the whole set, replacing what its key held (an unreadable value there is copied aside first).
    static void saveTilesConfig(int set, const TilesConfig& config);

    // "tc" for set 1, "tc" + n otherwise.
    static QString key(int set);
    // Where the unreadable value of a set's key is kept: "tc2.unreadable" (then ".unreadable.2", ... when an earlier,
    // different one is already kept there).
    static QString unreadableKey(int set);
};
