/*
 * Checks how the update service ties settings, check requests and the updater together. The
 * service sets up the updater when it is created and then listens for check requests on the shared
 * notification center. The outcome comes back through the updater, and the service decides whether
 * the user is told, depending on who asked. Fakes stand in for the updater and the notifier, so
 * each outcome is delivered by hand and the messages can be counted. Settings are stored
 * process-wide, so the first two tests remove the value they wrote.
 */
#include "Services/UpdateService.h"

#include "Model/Settings.h"
#include "Platform/MainBundle.h"
#include "Platform/NotificationCenter.h"
#include "fakes/FakePlatform.h"

#include <gtest/gtest.h>

TEST(UpdateService, AutomaticCheckingFollowsTheSettingOnceAtCreation)
{
    for (const auto setting : {SettingUpdateCheck::automatically, SettingUpdateCheck::manually}) {
        // Must be written before the service exists, since the setting is read on creation.
        Settings::checkForUpdates.write(setting);
        auto updater = std::make_shared<FakeUpdater>();
        UpdateService service(updater);
        EXPECT_EQ(updater->automaticallyChecksForUpdates(), setting == SettingUpdateCheck::automatically);

        // A later change waits for the next launch.
        Settings::checkForUpdates.write(setting == SettingUpdateCheck::automatically
                                            ? SettingUpdateCheck::manually
                                            : SettingUpdateCheck::automatically);
        // Exactly one write shows that the value came from the constructor and that the change
        // just made did not reach the updater.
        EXPECT_EQ(updater->automaticWrites, 1);
        EXPECT_EQ(updater->automaticallyChecksForUpdates(), setting == SettingUpdateCheck::automatically);
    }
    // Removes the stored value, so later tests start from the default.
    sharedDefaults().remove(Settings::checkForUpdates.name());
}

TEST(UpdateService, EveryCheckRequestStartsOneCheckWhateverItsObject)
{
    Settings::checkForUpdates.write(SettingUpdateCheck::manually);
    auto updater = std::make_shared<FakeUpdater>();
    {
        UpdateService service(updater);
        service.registerObserver(); // registering again adds no second observation
        NotificationCenter::shared().post(Notifications::appCheckForUpdates);
        NotificationCenter::shared().post(Notifications::appCheckForUpdates, QStringLiteral("settings"));
        // Two posts give two checks; a doubled observation would give four. The text sent along
        // with the second post makes no difference.
        EXPECT_EQ(updater->checks, 2);
    }
    // The service is gone here, so its observation must have ended with it. The count stays at 2.
    NotificationCenter::shared().post(Notifications::appCheckForUpdates);
    EXPECT_EQ(updater->checks, 2);
    sharedDefaults().remove(Settings::checkForUpdates.name());
}

TEST(UpdateService, TheBetaChannelIsAllowedOnlyWhileTheSettingIsOn)
{
    auto updater = std::make_shared<FakeUpdater>();
    UpdateService service(updater);
    // The channels are asked for anew each time, so the same service follows the setting without
    // being created again, unlike the automatic checking above.
    EXPECT_TRUE(updater->allowedChannels().isEmpty());
    Settings::updateBetaChannelOn.write(true);
    EXPECT_EQ(updater->allowedChannels(), QSet<QString>{QStringLiteral("beta")});
    Settings::updateBetaChannelOn.write(false);
    EXPECT_TRUE(updater->allowedChannels().isEmpty());
}

TEST(UpdateService, ACheckTheUserAskedForIsAlwaysAnsweredAndAnAutomaticOneOnlySpeaksOfANewVersion)
{
    using Kind = UpdateCheckOutcome::Kind;
    // Read from the bundle, so the expected texts stay right when the version changes.
    const QString running = bundleInfoValue(QStringLiteral("CFBundleShortVersionString"));
    // A check that was asked for gets an answer for each of the four kinds. An automatic one
    // speaks only for UpdateFound, with the same words; being up to date or failing stays silent.
    // For Failed the detail text becomes the body unchanged.
    const struct {
        const char* what;
        bool askedByUser;
        UpdateCheckOutcome outcome;
        QString summary; // empty: nothing is said
        QString body;
    } cases[] = {
        {"asked, newer",
         true,
         {Kind::UpdateFound, QStringLiteral("9.1"), {}},
         QStringLiteral("Quillmarsh 9.1 is available."),
         QStringLiteral("You are running version %1.").arg(running)},
        {"asked, newest",
         true,
         {Kind::UpToDate, {}, {}},
         QStringLiteral("Quillmarsh is up to date."),
         QStringLiteral("Version %1 is the newest version available.").arg(running)},
        {"asked, no feed",
         true,
         {Kind::NotConfigured, {}, {}},
         QStringLiteral("Updates cannot be checked."),
         QStringLiteral("This copy of Quillmarsh has no update feed set up.")},
        {"asked, refused",
         true,
         {Kind::Failed, {}, QStringLiteral("The update feed was refused: bad signature")},
         QStringLiteral("The check for updates failed."),
         QStringLiteral("The update feed was refused: bad signature")},
        {"automatic, newer",
         false,
         {Kind::UpdateFound, QStringLiteral("9.1"), {}},
         QStringLiteral("Quillmarsh 9.1 is available."),
         QStringLiteral("You are running version %1.").arg(running)},
        {"automatic, newest", false, {Kind::UpToDate, {}, {}}, {}, {}},
        {"automatic, failed", false, {Kind::Failed, {}, QStringLiteral("offline")}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case and before the service, so the list of notifications starts
        // empty and the service is handed this updater.
        ScopedFakePlatform fakes;
        UpdateService service(fakes.updater);
        // The post is the only difference between the two sorts of check: without it the outcome
        // arrives as that of an automatic check.
        if (c.askedByUser)
            NotificationCenter::shared().post(Notifications::appCheckForUpdates);
        // Delivers the outcome at once, so the notifications can be read on the next line without
        // waiting.
        fakes.updater->finish(c.outcome);
        if (c.summary.isEmpty()) {
            EXPECT_TRUE(fakes.notifier->notifications.isEmpty());
            // Silent cases end here, because the checks below read the first notification.
            continue;
        }
        // Stops the test when nothing was said, as `first()` needs an entry.
        ASSERT_EQ(fakes.notifier->notifications.size(), 1);
        EXPECT_EQ(fakes.notifier->notifications.first().summary, c.summary);
        EXPECT_EQ(fakes.notifier->notifications.first().body, c.body);
        // The answer belonged to that check: a later automatic one that finds nothing says nothing.
        fakes.updater->finish({Kind::UpToDate, {}, {}});
        EXPECT_EQ(fakes.notifier->notifications.size(), 1);
    }
}

TEST(UpdateService, WithoutAnUpdaterACheckOnlySaysThatNothingCanBeChecked)
{
    ScopedFakePlatform fakes;
    // Even with no updater the service has to observe the request and answer it, or the user's
    // click would seem to do nothing.
    UpdateService service(nullptr);
    NotificationCenter::shared().post(Notifications::appCheckForUpdates);
    ASSERT_EQ(fakes.notifier->notifications.size(), 1);
    // The same sentence as for an updater without a feed, so both situations look alike to the
    // user.
    EXPECT_EQ(fakes.notifier->notifications.first().summary, QStringLiteral("Updates cannot be checked."));
}
