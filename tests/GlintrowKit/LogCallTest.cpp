/*
 * Sends log calls through GlintrowLogger2 and reads the resulting events from the bus of the
 * shared GlintrowCore, then checks the initial state of the runtime objects and the readers of
 * bundle information. The first log call creates the core, which then lives on across the tests of
 * the process. The first test must therefore run before anything else touches the core, and the
 * later bus tests drain the bus before they count.
 */
#include "GlintrowKit/BundleInfo.h"
#include "GlintrowKit/GlintrowCore.h"
#include "GlintrowKit/GlintrowRuntime.h"

#include <QObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

void logLine(const QString& message, GlintrowLogLevel level = GlintrowLogLevel::Debug,
             const QString& category = QString())
{
    GlintrowLogger2::shared().log(level, category, message, std::nullopt, QStringLiteral("Model/AppState"),
                                  QStringLiteral("startObserver()"), 17, {});
}

TEST(LogCall, FirstCallCreatesTheCoreAndPutsItsEventOnTheBus)
{
    // Holds only while nothing in this process has used the core yet. Running the tests in
    // shuffled order, or adding one above that logs, breaks it.
    EXPECT_FALSE(GlintrowCore::exists());
    logLine(QStringLiteral("first"));
    ASSERT_TRUE(GlintrowCore::exists());
    const auto events = GlintrowCore::shared().logBus().snapshot();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message(), QStringLiteral("first"));
    // Logging creates the core without starting it, so events are collected on the bus before any
    // start.
    EXPECT_FALSE(GlintrowCore::shared().started());
    EXPECT_FALSE(GlintrowCore::shared().relevantNotifications());
}

TEST(LogCall, EventCarriesEveryFieldOfTheCall)
{
    // Removes what earlier tests left behind, so that the indexes below start at this test's own
    // events.
    GlintrowCore::shared().logBus().drain();
    // The clock is read before and after the calls, and the event's timestamp must fall between
    // the two readings, give or take a millisecond.
    const double before = glintrowNow();
    GlintrowLogger2::shared().log(GlintrowLogLevel::Warning, QStringLiteral("App"), QStringLiteral("w"), std::nullopt,
                                  QStringLiteral("QuillApp/AppDelegate"),
                                  QStringLiteral("applicationDidFinishLaunching"), 99, {});
    // A bool can be passed as the message; it arrives on the bus as the text "true" or "false".
    GlintrowLogger2::shared().log(GlintrowLogLevel::Info, QString(), true, GlintrowContext{{"k", "v"}},
                                  QStringLiteral("f"), QStringLiteral("g"), -1, {GlintrowExtras::Highlight});
    GlintrowLogger2::shared().log(GlintrowLogLevel::Info, QString(), false, std::nullopt, QString(), QString(), 0, {});
    const double after = glintrowNow();
    const auto events = GlintrowCore::shared().logBus().drain();
    ASSERT_EQ(events.size(), 3u);
    const GlintrowEvent& w = events[0];
    EXPECT_EQ(w.level(), GlintrowLogLevel::Warning);
    EXPECT_EQ(w.category(), QStringLiteral("App"));
    EXPECT_EQ(w.type(), GlintrowEventType::Log);
    EXPECT_EQ(w.source(), GlintrowLogSource::Log);
    EXPECT_EQ(w.file(), QStringLiteral("QuillApp/AppDelegate"));
    EXPECT_EQ(w.function(), QStringLiteral("applicationDidFinishLaunching"));
    EXPECT_EQ(w.line(), 99);
    EXPECT_FALSE(w.context());
    EXPECT_TRUE(w.extras().isEmpty());
    EXPECT_GE(w.timestamp(), before - 0.001);
    EXPECT_LE(w.timestamp(), after + 0.001);
    EXPECT_EQ(events[1].message(), QStringLiteral("true"));
    EXPECT_EQ(events[1].context(), (GlintrowContext{{"k", "v"}}));
    EXPECT_EQ(events[1].extras(), QVector<GlintrowExtras>{GlintrowExtras::Highlight});
    EXPECT_EQ(events[2].message(), QStringLiteral("false"));
    EXPECT_EQ(events[2].line(), 0);
}

TEST(LogCall, BusKeepsTheNewestThousandEvents)
{
    GlintrowCore::shared().logBus().drain();
    // Messages "0" to "1000" make 1001 events, one more than the bus holds. The oldest, "0", is
    // dropped, so "1" is at the front.
    for (int i = 0; i < 1001; ++i)
        logLine(QString::number(i));
    const auto events = GlintrowCore::shared().logBus().snapshot();
    ASSERT_EQ(events.size(), 1000u);
    EXPECT_EQ(events.front().message(), QStringLiteral("1"));
    EXPECT_EQ(events.back().message(), QStringLiteral("1000"));
}

TEST(LogCall, CallsFromManyThreadsLeaveExactlyTheCapacity)
{
    GlintrowCore::shared().logBus().drain();
    std::vector<std::thread> threads;
    // Eight threads with 500 calls each make 4000 events, four times the capacity. Their
    // interleaving is not fixed, so only the final count is checked. The thread number is captured
    // by value because the loop variable changes while the threads run.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i)
                logLine(QStringLiteral("%1/%2").arg(t).arg(i));
        });
    // Every thread must be joined before the size is read, and also before the vector goes away,
    // since destroying a joinable std::thread ends the process.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(GlintrowCore::shared().logBus().size(), 1000u);
}

TEST(LogKitRuntime, ObjectsStartInert)
{
    // Only the three flags are passed, so host and port show the defaults.
    const GlintrowConfig config(true, false, true);
    EXPECT_EQ(config.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(config.port, 8085);
    EXPECT_TRUE(config.collectStdout);
    EXPECT_FALSE(config.collectStderr);

    // Obtaining the service from the core opens no connection and queues nothing.
    NetworkService& net = GlintrowCore::shared().net();
    EXPECT_FALSE(net.hasConnection());
    EXPECT_FALSE(net.isReady());
    EXPECT_TRUE(net.buffer().isEmpty());
    EXPECT_TRUE(net.pendingSends().isEmpty());

    // A stream of its own, apart from the shared bus. Of the 1200 events put in, it keeps 1000.
    LogStream stream;
    EXPECT_EQ(stream.maxBufferSize(), 1000);
    EXPECT_FALSE(stream.isStopped());
    for (int i = 0; i < 1200; ++i)
        stream.events().yield(GlintrowEvent(QUuid::createUuid(), i, GlintrowEventType::Log, GlintrowLogLevel::Debug, {},
                                            QString::number(i), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                            {}, GlintrowLogSource::Log));
    EXPECT_EQ(stream.events().size(), 1000u);
    EXPECT_EQ(&GlintrowLogger::shared(), &GlintrowLogger::shared());
    EXPECT_FALSE(GlintrowLogger::shared().osLogSink());
}

TEST(LogKitRuntime, ReleasingRelevantNotificationsCancelsEachSubscriptionOnce)
{
    // The sender and the counter are declared outside the block so that they outlive the holder.
    // If the sender went first, Qt would cut the connections itself and the test would prove
    // nothing.
    QObject sender;
    int calls = 0;
    {
        RelevantNotifications holder;
        holder.add(QObject::connect(&sender, &QObject::objectNameChanged, [&] { ++calls; }));
        holder.add(QObject::connect(&sender, &QObject::objectNameChanged, [&] { ++calls; }));
        sender.setObjectName(QStringLiteral("a"));
        EXPECT_EQ(calls, 2);
    }
    // The name has to differ from "a": Qt emits objectNameChanged only on a real change, so
    // repeating it would leave the count at 2 even with live connections.
    sender.setObjectName(QStringLiteral("b"));
    EXPECT_EQ(calls, 2);
}

TEST(BundleInfo, ReadersGiveTextOrTheWarningSign)
{
    const QString warning = QString::fromUtf8("\xE2\x9A\xA0\xEF\xB8\x8F");
    // A value that is not text, such as the number or the list, reads like a missing key and gives
    // the warning sign. An empty string is text and comes back empty.
    const QVariantMap info{{"CFBundleIdentifier", 7},
                           {"CFBundleName", QStringList{"a"}},
                           {"CFBundleDisplayName", QString("")},
                           {"CFBundleShortVersionString", QString("2.4")},
                           {"NSHumanReadableCopyright", QString("Line one\\\\nLine two \\n kept")}};
    EXPECT_EQ(kBundleInfoMissing, warning);
    EXPECT_EQ(glintrowBundleIdentifier(&info), warning);
    EXPECT_EQ(glintrowBundleName(&info), warning);
    EXPECT_EQ(glintrowBundleDevelopmentRegion(&info), warning);
    EXPECT_EQ(glintrowBundleDisplayName(&info), QString(""));
    EXPECT_EQ(glintrowBundleShortVersion(&info), QStringLiteral("2.4"));
    // A null map is accepted and treated like one without the key.
    EXPECT_EQ(glintrowBundleVersion(nullptr), warning);
    // After C++ escaping the stored text has two backslashes before the first n and one before the
    // second. Only the form with two becomes a line break.
    EXPECT_EQ(glintrowBundleCopyright(&info), QStringLiteral("Line one\nLine two \\n kept"));
}

} // namespace
