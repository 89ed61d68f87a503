#include "QuillApp/QuillApplication.h"

#include "Features/ControlPanel/ControlPanelWindow.h"
#include "Model/Settings.h"
#include "Platform/LogStore.h"
#include "Platform/MainBundle.h"
#include "QuillApp/SceneWindows.h"
#include "Services/WindowRouter.h"
#include "fakes/FakePlatform.h"

#include <gtest/gtest.h>

namespace {
struct LaunchFixture : ::testing::Test {
    ScopedFakePlatform fakes;
    QStringList steps;

    void SetUp() override
    {
        sharedDefaults().clear();
        LogStore::shared().clear();
    }

    const QString running = bundleInfoValue(QStringLiteral("CFBundleShortVersionString"));

    std::unique_ptr<QuillApplication> launch(const QStringList& arguments = {QStringLiteral("quillmarsh")})
    {
        auto app = std::make_unique<QuillApplication>();
        app->hooks().trayAvailable = [] { return true; };
        app->hooks().updateTabs = [this] { steps.append(QStringLiteral("tabs")); };
        app->hooks().registerTileRenderers = [this] { steps.append(QStringLiteral("renderers")); };
        app->hooks().createActionPanel = [this] { steps.append(QStringLiteral("actionPanel")); };
        app->initialise();
        app->applicationDidFinishLaunching(arguments);
        return app;
    }

    static int logLines(const QString& text)
    {
        int n = 0;
        for (const LogStore::Entry& e : LogStore::shared().entries())
            n += e.message.startsWith(text) ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_F(LaunchFixture, FirstRunShowsThePanelStoresTheVersionAndOpensNothingElse)
{
    auto app = launch();
    ASSERT_NE(app->controlPanel(), nullptr);
    EXPECT_TRUE(app->controlPanel()->isVisible());
    EXPECT_EQ(Settings::updateInfoScreenShownInVersion.read(), running);
    EXPECT_EQ(app->windows().window(WindowIds::updateInfo), nullptr);
    EXPECT_EQ(fakes.analytics->starts, 1);
    EXPECT_EQ(fakes.analytics->events, QStringList{QStringLiteral("app_started")});
    EXPECT_EQ(steps, (QStringList{QStringLiteral("tabs"), QStringLiteral("renderers"), QStringLiteral("actionPanel")}));
}

TEST_F(LaunchFixture, ALaterRunOfTheSameVersionKeepsThePanelHidden)
{
    Settings::updateInfoScreenShownInVersion.write(running);
    auto app = launch();
    ASSERT_NE(app->controlPanel(), nullptr);
    EXPECT_FALSE(app->controlPanel()->isVisible());
    EXPECT_EQ(app->windows().window(WindowIds::updateInfo), nullptr);

    Settings::showPanelAtLaunch.write(true);
    auto shown = launch();
    EXPECT_TRUE(shown->controlPanel()->isVisible());
}

TEST_F(LaunchFixture, WithoutATrayThePanelShowsAtEveryLaunch)
{
    Settings::updateInfoScreenShownInVersion.write(running);
    QuillApplication app;
    app.hooks().trayAvailable = [] { return false; };
    app.initialise();
    app.applicationDidFinishLaunching({});
    EXPECT_TRUE(app.controlPanel()->isVisible());
}

TEST_F(LaunchFixture, AnUpgradeOpensTheUpdateInformationOnce)
{
    Settings::updateInfoScreenShownInVersion.write(QStringLiteral("2.3"));
    auto app = launch();
    QWidget* info = app->windows().window(WindowIds::updateInfo);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->size(), QSize(700, 500));
    EXPECT_EQ(Settings::updateInfoScreenShownInVersion.read(), running);

    app.reset();
    auto again = launch();
    EXPECT_EQ(again->windows().window(WindowIds::updateInfo), nullptr);
}

TEST_F(LaunchFixture, PinnedAtLaunchFloatsButStaysHidden)
{
    Settings::updateInfoScreenShownInVersion.write(running);
    Settings::pinPanelAtLaunch.write(true);
    auto app = launch();
    ControlPanelWindow* panel = app->controlPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(panel->sizeIncrement(), QSize(44, 44));
    EXPECT_EQ(panel->size(), QSize(520, 360));

    Settings::pinPanelAtLaunch.write(false);
    auto unpinned = launch();
    EXPECT_FALSE(unpinned->controlPanel()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(LaunchFixture, TheTestArgumentIsLoggedOnceAndTheLaunchRunsOnce)
{
    auto app = launch({QStringLiteral("quillmarsh"), QStringLiteral("--uitest"), QStringLiteral("--uitest"),
                       QStringLiteral("--other")});
    app->applicationDidFinishLaunching({QStringLiteral("--uitest")});
    EXPECT_EQ(logLines(QStringLiteral("Running in UI test mode")), 1);
    EXPECT_EQ(logLines(QStringLiteral("applicationDidFinishLaunching")), 1);
    EXPECT_EQ(fakes.analytics->events.size(), 1);
}

TEST_F(LaunchFixture, ShowDoesNothingBeforeTheLaunchMadeThePanel)
{
    QuillApplication app;
    app.showControlPanel();
    EXPECT_EQ(app.controlPanel(), nullptr);
}
