#include "Services/UpdateService.h"

#include "Model/Settings.h"
#include "Platform/NotificationCenter.h"
#include "fakes/FakePlatform.h"

#include <gtest/gtest.h>

TEST(UpdateService, AutomaticCheckingFollowsTheSettingOnceAtCreation)
{
    for (const auto setting : {SettingUpdateCheck::automatically, SettingUpdateCheck::manually}) {
        Settings::checkForUpdates.write(setting);
        auto updater = std::make_shared<FakeUpdater>();
        UpdateService service(updater);
        EXPECT_EQ(updater->automaticallyChecksForUpdates(), setting == SettingUpdateCheck::automatically);

        // A later change waits for the next launch.
        Settings::checkForUpdates.write(setting == SettingUpdateCheck::automatically
                                            ? SettingUpdateCheck::manually
                                            : SettingUpdateCheck::automatically);
        EXPECT_EQ(updater->automaticWrites, 1);
        EXPECT_EQ(updater->automaticallyChecksForUpdates(), setting == SettingUpdateCheck::automatically);
    }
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
        EXPECT_EQ(updater->checks, 2);
    }
    NotificationCenter::shared().post(Notifications::appCheckForUpdates);
    EXPECT_EQ(updater->checks, 2);
    sharedDefaults().remove(Settings::checkForUpdates.name());
}

TEST(UpdateService, TheBetaChannelIsAllowedOnlyWhileTheSettingIsOn)
{
    auto updater = std::make_shared<FakeUpdater>();
    UpdateService service(updater);
    EXPECT_TRUE(updater->allowedChannels().isEmpty());
    Settings::updateBetaChannelOn.write(true);
    EXPECT_EQ(updater->allowedChannels(), QSet<QString>{QStringLiteral("beta")});
    Settings::updateBetaChannelOn.write(false);
    EXPECT_TRUE(updater->allowedChannels().isEmpty());
}

TEST(UpdateService, WithoutAnUpdaterCheckRequestsDoNothing)
{
    UpdateService service(nullptr);
    NotificationCenter::shared().post(Notifications::appCheckForUpdates);
    EXPECT_EQ(service.updaterController(), nullptr);
}
