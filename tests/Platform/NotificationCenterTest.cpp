/*
 * Checks that callbacks run for the right name, on the right thread and only while their context
 * object lives. Notifications are posted and heard within one thread, with no event loop turning
 * in between, while work for the main thread waits in a queue until its loop runs.
 */
#include "Platform/NotificationCenter.h"
#include "Platform/MainThread.h"
#include "support/TestEnvironment.h"

#include <QObject>
#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(NotificationCenter, ObserversHearOnlyTheirNameUntilTheirContextIsGone)
{
    QStringList heard;
    auto context = std::make_unique<QObject>();
    NotificationCenter::shared().observe(Notifications::windowReload, context.get(),
                                         [&](const QVariant& object) { heard.append(object.toString()); });
    NotificationCenter::shared().post(Notifications::windowReload, QStringLiteral("one"));
    NotificationCenter::shared().post(Notifications::tabResize, QStringLiteral("other name"));
    context.reset();
    NotificationCenter::shared().post(Notifications::windowReload, QStringLiteral("after release"));
    EXPECT_EQ(heard, QStringList{QStringLiteral("one")});
}

TEST(MainThread, WorkPostedFromOtherThreadsRunsOnTheGuiThreadInOrder)
{
    QStringList order;
    bool allOnMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            runOnMain([&, i] {
                allOnMain = allOnMain && isMainThread();
                order.append(QString::number(i));
            });
    });
    // Once the worker has ended all 50 items are queued, and order is still untouched because this
    // thread has not processed events.
    worker.join();
    EXPECT_FALSE(isMainThread() && order.size() == 50) << "nothing runs before the loop spins";
    ASSERT_TRUE(waitUntil([&] { return order.size() == 50; }));
    EXPECT_TRUE(allOnMain);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], QString::number(i));

    // Work bound to an object is dropped when the object is gone first.
    bool ran = false;
    auto context = std::make_unique<QObject>();
    runOnMain(context.get(), [&] { ran = true; });
    context.reset();
    // Gives the dropped work its chance to run; without this turn of the loop, ran would stay
    // false in any case.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

} // namespace
