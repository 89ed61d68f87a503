#include "Platform/LogStore.h"
#include "Services/Log.h"
#include "Services/Logger.h"

#include <QFile>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class CountingSink : public LoggerSink {
public:
    void debug(const QString& m) override { received.append(m); }
    void info(const QString& m) override { received.append(m); }
    void warning(const QString& m) override { received.append(m); }
    void error(const QString& m) override { received.append(m); }
    void verbose(const QString& m) override { received.append(m); }
    QStringList received;
};

// Captures what the process writes to file descriptors 1 and 2 while `fn` runs.
template <typename F>
QByteArray consoleOutputOf(F fn)
{
    QTemporaryFile capture;
    EXPECT_TRUE(capture.open());
    fflush(stdout);
    fflush(stderr);
    const int savedOut = dup(1);
    const int savedErr = dup(2);
    dup2(capture.handle(), 1);
    dup2(capture.handle(), 2);
    fn();
    fflush(stdout);
    fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    QFile read(capture.fileName());
    EXPECT_TRUE(read.open(QIODevice::ReadOnly));
    return read.readAll();
}

TEST(LoggerFacade, MessagesBeforeSetupReachNoSinkAndSetupRegistersOneSilentSink)
{
    EXPECT_TRUE(Logger::sinks().empty());
    Logger::log(QStringLiteral("before setup"));
    Logger::setup();
    ASSERT_EQ(Logger::sinks().size(), 1u);
    EXPECT_NE(dynamic_cast<GlintrowSink*>(Logger::sinks().front().get()), nullptr);
    auto counting = std::make_shared<CountingSink>();
    Logger::addSink(counting);
    Logger::log(QStringLiteral("after setup"));
    EXPECT_EQ(counting->received, QStringList{QStringLiteral("after setup")});
    // Every message is kept in the process's log store for the log export.
    bool found = false;
    for (const auto& entry : LogStore::shared().entries())
        found = found || entry.message == QStringLiteral("after setup");
    EXPECT_TRUE(found);
}

TEST(LogCallSite, FileIsThePathBelowSrcWithoutExtension)
{
    static_assert(quill::log::callSiteFile("/w/src/Core/Storage/TilesStorageService.cpp")
                  == "Core/Storage/TilesStorageService");
    static_assert(quill::log::callSiteFile("/w/src/app/src/Model/AppState.h") == "Model/AppState");
    static_assert(quill::log::callSiteFile("Model/AppState") == "Model/AppState");
    static_assert(quill::log::callSiteFile("/a.b/src/Makefile") == "Makefile");

    GlintrowCore::shared().logBus().drain();
    const int line = __LINE__ + 1;
    QLOG(QStringLiteral("routine line"));
    QLOG_AT(GlintrowLogLevel::Info, QString(), QStringLiteral("dropFiles(sender:)"),
            QStringLiteral("Transfer started"));
    const auto events = GlintrowCore::shared().logBus().drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].file()->endsWith(QStringLiteral("tests/Services/LoggingTest")))
        << events[0].file()->toStdString();
    EXPECT_EQ(events[0].function(), QStringLiteral("TestBody"));
    EXPECT_EQ(events[0].line(), line);
    EXPECT_EQ(events[0].level(), GlintrowLogLevel::Debug);
    EXPECT_EQ(events[0].category(), QString());
    EXPECT_EQ(events[1].function(), QStringLiteral("dropFiles(sender:)"));
    EXPECT_EQ(events[1].level(), GlintrowLogLevel::Info);
}

TEST(Logging, NothingReachesTheConsole)
{
    LogStore::installQtMessageHandler();
    Logger::setup();
    const QByteArray output = consoleOutputOf([] {
        Logger::log(QStringLiteral("facade line"));
        QLOG(QStringLiteral("log call line"));
        qWarning("a warning of the toolkit");
        qDebug("a debug line of the toolkit");
    });
    EXPECT_TRUE(output.isEmpty()) << output.constData();
    bool qtLineKept = false;
    for (const auto& entry : LogStore::shared().entries())
        qtLineKept =
            qtLineKept
            || (entry.category == QStringLiteral("Qt") && entry.message == QStringLiteral("a warning of the toolkit"));
    EXPECT_TRUE(qtLineKept);
}

TEST(LogStore, KeepsTheNewestLinesAndAnswersByTime)
{
    LogStore store(3);
    const QDateTime t0 = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 5; ++i)
        store.append(LogStore::Entry{t0.addSecs(i), QStringLiteral("c"), QString(), QString::number(i)});
    const auto all = store.entries();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.front().message, QStringLiteral("2"));
    const auto recent = store.entriesSince(t0.addSecs(3));
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent.front().message, QStringLiteral("3"));
}

} // namespace
