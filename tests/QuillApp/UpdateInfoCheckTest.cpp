/*
 * Checks when an upgrade opens the update info link and which version is remembered afterwards.
 * The first test feeds pairs of version strings to the pure decision. The second runs the whole
 * check against the shared store, where each run depends on the version the run before it stored.
 */
#include "QuillApp/UpdateInfoCheck.h"

#include "Model/Settings.h"

#include <gtest/gtest.h>

TEST(UpdateInfoCheck, DecidesByVersionNumbersNotByText)
{
    const struct {
        const char* stored;
        const char* running;
        bool opens;
        const char* stores; // null: nothing stored
    } cases[] = {
        {"0.0", "2.4", false, "2.4"},   // first run
        {"2.5", "2.6", true, "2.6"},    // older
        {"2.6", "2.6", false, nullptr}, // equal
        {"2.6", "2.5", false, nullptr}, // downgrade
        {"2.9", "2.10", true, "2.10"},  // 2.9 is older than 2.10
        {"2.10", "2.9", false, nullptr},
        {"2.6", "2.6.0", false, nullptr},
        {"2.6", "\u26A0\uFE0F", false, nullptr}, // no running version known
    };
    for (const auto& c : cases) {
        const UpdateInfoOutcome outcome = updateInfoOutcome(QString::fromUtf8(c.stored), QString::fromUtf8(c.running));
        EXPECT_EQ(outcome.openWindow, c.opens) << c.stored << " -> " << c.running;
        EXPECT_EQ(outcome.versionToStore, c.stores ? std::optional<QString>(QString::fromUtf8(c.stores)) : std::nullopt)
            << c.stored << " -> " << c.running;
    }
}

TEST(UpdateInfoCheck, OpensOnceAfterAnUpgradeAndNeverOnTheFirstRun)
{
    QStringList opened;
    const auto open = [&opened](const QString& link) { opened.append(link); };

    // Removing the key brings back the state of a first run, whatever an earlier test left in the
    // shared store.
    sharedDefaults().remove(Settings::updateInfoScreenShownInVersion.name());
    runUpdateInfoCheck(QStringLiteral("2.5"), open);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(Settings::updateInfoScreenShownInVersion.read(), QStringLiteral("2.5"));

    runUpdateInfoCheck(QStringLiteral("2.6"), open);
    // By now 2.6 is both stored and running, so this run opens nothing and the list below holds
    // one link, not two.
    runUpdateInfoCheck(QStringLiteral("2.6"), open);
    EXPECT_EQ(opened, QStringList{QStringLiteral("myApp://updateInfo")});
    EXPECT_EQ(Settings::updateInfoScreenShownInVersion.read(), QStringLiteral("2.6"));
}
