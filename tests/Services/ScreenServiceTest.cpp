#include "Services/ScreenService.h"

#include "Platform/NotificationCenter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST(ScreenService, OneBatchOfScreenSignalsPostsOneReloadAfterTheFrameIsRead)
{
    QRect current(0, 0, 1280, 800);
    ScreenService service([&current] { return current; }, false);
    EXPECT_EQ(service.screenFrame(), QRect(0, 0, 1280, 800));

    QObject context;
    QList<QRect> framesAtPost;
    NotificationCenter::shared().observe(Notifications::windowReload, &context,
                                         [&](const QVariant&) { framesAtPost.append(service.screenFrame()); });

    current = QRect(0, 0, 2560, 1440);
    service.screenParametersChanged();
    service.screenParametersChanged();
    service.screenParametersChanged();
    EXPECT_TRUE(framesAtPost.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !framesAtPost.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(framesAtPost, QList<QRect>{QRect(0, 0, 2560, 1440)});

    service.screenParametersChanged();
    ASSERT_TRUE(waitUntil([&] { return framesAtPost.size() == 2; }));
}

TEST(ScreenService, DescribesFramesAsTheLogShowsThem)
{
    EXPECT_EQ(ScreenService::frameDescription(QRect(0, 0, 1440, 900)), QStringLiteral("(0.0, 0.0, 1440.0, 900.0)"));
    EXPECT_EQ(ScreenService::frameDescription(QRect()), QStringLiteral("(0.0, 0.0, 0.0, 0.0)"));
}
