#pragma once

#include <QString>

// Brings the stored data from whatever version it holds up to "2.4" at every launch: imports the two older forms of
// favourite folders ("userPaths", "tiles") into tile set 1, re-packs the tiles of all four sets into rows four cells
// wide and turns the slightly-translucent panel opacity into translucent. Works on the defaults store only; the
// older keys are only read. A tile set already loaded before this runs is stale afterwards: the launch loads set 1
// again before anything can save it, so the migrated store is never overwritten with the old set.
class MigrationService {
public:
    // The data version the stored data has after migrate().
    static inline const QString currentDataVersion = QStringLiteral("2.4");

    void migrate();

    void importUserPaths();
    void migrate20To21();
    void migrate21To22();
    void migrate22To23();
    void migrate23To24();
    void importLegacyTiles(const QString& targetVersion);

private:
    QString currentVersion() const;
    void setCurrentVersion(const QString& version);
};
