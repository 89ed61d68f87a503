/*
 * Checks how screen changes become reload posts, how a frame is printed and which screen lies
 * outermost on each side. The service reads its frame through a callable, so the first test
 * changes a local rectangle, signals by hand and waits for the event loop to deliver the post. The
 * other two tests call static functions and need neither an instance nor a loop.
 */
#include "Services/ScreenService.h"

#include "Platform/NotificationCenter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST(ScreenService, OneBatchOfScreenSignalsPostsOneReloadAfterTheFrameIsRead)
{
    QRect current(0, 0, 1280, 800);
    // The lambda holds `current` by reference, so assigning to it later is what the service sees
    // as a new screen size.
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
    // Nothing may be posted from inside the calls, or three signals could not fold into one post.
    EXPECT_TRUE(framesAtPost.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !framesAtPost.isEmpty(); }));
    // A further pass of the event loop brings out any second post still queued, which would make
    // the one-item comparison fail.
    QCoreApplication::processEvents();
    EXPECT_EQ(framesAtPost, QList<QRect>{QRect(0, 0, 2560, 1440)});

    // The batching has to arm itself again after a post, even when the frame is unchanged.
    service.screenParametersChanged();
    ASSERT_TRUE(waitUntil([&] { return framesAtPost.size() == 2; }));
}

TEST(ScreenService, DescribesFramesAsTheLogShowsThem)
{
    EXPECT_EQ(ScreenService::frameDescription(QRect(0, 0, 1440, 900)), QStringLiteral("(0.0, 0.0, 1440.0, 900.0)"));
    EXPECT_EQ(ScreenService::frameDescription(QRect()), QStringLiteral("(0.0, 0.0, 0.0, 0.0)"));
}

// The screen of each edge tab: the one that reaches farthest out on its side; of screens sharing that edge, the one of
// the pointer, else the first listed.
TEST(ScreenService, TheOuterScreenOfEachSide)
{
    const QRect main(0, 0, 1440, 900), right(1440, 0, 1920, 1080), leftOfMain(-1280, 200, 1280, 800),
        below(0, 900, 1440, 900);
    // `main` and `below` share both edges (0 and 1440), so the pointer decides: (100, 1000) lies
    // in `below`, while (-50, -50) lies in neither and the first listed wins. The empty rectangle
    // ties with `main` at left edge 0 and is listed first, so it must be passed over.
    const struct {
        QList<QRect> screens;
        QPoint pointer;
        QRect left, right;
    } cases[] = {
        {{main}, {10, 10}, main, main},           {{main, right}, {2000, 500}, main, right},
        {{main, right}, {100, 100}, main, right}, {{main, leftOfMain}, {100, 100}, leftOfMain, main},
        {{main, below}, {100, 100}, main, main},  {{main, below}, {100, 1000}, below, below},
        {{main, below}, {-50, -50}, main, main},  {{QRect(), main}, {10, 10}, main, main},
        {{}, {10, 10}, QRect(), QRect()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenService::outerScreenFrame(c.screens, Area::left, c.pointer), c.left);
        EXPECT_EQ(ScreenService::outerScreenFrame(c.screens, Area::right, c.pointer), c.right);
    }
}
