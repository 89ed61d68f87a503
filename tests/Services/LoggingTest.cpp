/*
 * Follows log messages from the logging calls to the places where they can be read: registered
 * sinks, the log bus, the log store, the exported text and stderr. Messages enter through the
 * Logger facade, the QLOG macros or Qt's own qDebug and qWarning, and the tests compare what comes
 * out with what went in. Sinks, bus, shared store and Qt's filter rules belong to the whole
 * process, so a test that counts entries empties its source first, and others only search or ask
 * for a minimum. The store's own rules on capacity, time and exact text are tested on local
 * LogStore objects.
 */
#include "Platform/ConsoleLog.h"
#include "Platform/LogStore.h"
#include "Services/DiagnosticsExport.h"
#include "Services/Log.h"
#include "Services/Logger.h"
#include "support/LogLines.h"
#include "support/StderrCapture.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

namespace {

// Puts the messages of all five levels into one list, so a comparison covers text, order and
// number but not the level.
class CountingSink : public LoggerSink {
public:
    void debug(const QString& m) override { received.append(m); }
    void info(const QString& m) override { received.append(m); }
    void warning(const QString& m) override { received.append(m); }
    void error(const QString& m) override { received.append(m); }
    void verbose(const QString& m) override { received.append(m); }
    QStringList received;
};

TEST(LoggerFacade, MessagesBeforeSetupReachNoSinkAndSetupRegistersOneSilentSink)
{
    // Holds only while nothing in the process has called Logger::setup(); a test that calls it has
    // to run after this one.
    EXPECT_TRUE(Logger::sinks().empty());
    Logger::log(QStringLiteral("before setup"));
    Logger::setup();
    ASSERT_EQ(Logger::sinks().size(), 1u);
    // The cast gives null for a sink of another type, so this checks which sink setup registered.
    EXPECT_NE(dynamic_cast<GlintrowSink*>(Logger::sinks().front().get()), nullptr);
    auto counting = std::make_shared<CountingSink>();
    Logger::addSink(counting);
    Logger::log(QStringLiteral("after setup"));
    // Equality with a one-element list shows two things: the message arrived exactly once, and the
    // one logged before setup was not replayed to a sink added later.
    EXPECT_EQ(counting->received, QStringList{QStringLiteral("after setup")});
    // Every message is kept in the process's log store for the log export.
    bool found = false;
    // The store is shared, so other lines may surround this one; the loop searches instead of
    // relying on a position.
    for (const auto& entry : LogStore::shared().entries())
        found = found || entry.message == QStringLiteral("after setup");
    EXPECT_TRUE(found);
}

TEST(LogCallSite, FileIsThePathBelowSrcWithoutExtension)
{
    // Being static_asserts, these need callSiteFile to stay usable at compile time, and a wrong
    // result stops the build.
    static_assert(quill::log::callSiteFile("/w/src/Core/Storage/TilesStorageService.cpp")
                  == "Core/Storage/TilesStorageService");
    // With two src folders the cut comes after the last one: /w/src/app/src/Model/AppState.h gives
    // Model/AppState, not app/src/Model/AppState.
    static_assert(quill::log::callSiteFile("/w/src/app/src/Model/AppState.h") == "Model/AppState");
    // Without a src folder or an extension the path comes back unchanged.
    static_assert(quill::log::callSiteFile("Model/AppState") == "Model/AppState");
    // The dot in a.b belongs to a folder and must not be taken for the start of an extension.
    static_assert(quill::log::callSiteFile("/a.b/src/Makefile") == "Makefile");

    // Discards events left by earlier tests, so that the second drain returns just the two logged
    // below.
    GlintrowCore::shared().logBus().drain();
    // The QLOG call must stay on the very next line; even a comment put between them would make
    // the expected number wrong.
    const int line = __LINE__ + 1;
    QLOG(QStringLiteral("routine line"));
    QLOG_AT(GlintrowLogLevel::Info, QString(), QStringLiteral("dropFiles(sender:)"),
            QStringLiteral("Transfer started"));
    const auto events = GlintrowCore::shared().logBus().drain();
    ASSERT_EQ(events.size(), 2u);
    // Only the end is compared, because this file lies under tests and the start of its path
    // depends on where it was built.
    EXPECT_TRUE(events[0].file()->endsWith(QStringLiteral("tests/Services/LoggingTest")))
        << events[0].file()->toStdString();
    // GoogleTest compiles the body of a TEST into a method called TestBody, which is the function
    // the macro sees.
    EXPECT_EQ(events[0].function(), QStringLiteral("TestBody"));
    EXPECT_EQ(events[0].line(), line);
    EXPECT_EQ(events[0].level(), GlintrowLogLevel::Debug);
    EXPECT_EQ(events[0].category(), QString());
    // QLOG_AT reports the function name it is handed, not the function it is called from.
    EXPECT_EQ(events[1].function(), QStringLiteral("dropFiles(sender:)"));
    EXPECT_EQ(events[1].level(), GlintrowLogLevel::Info);
}

TEST(LogCallSite, AMessageHoldingPlaceholdersIsKeptAndExportedAsWritten)
{
    // Leaves the store empty so that the single entry expected below can only come from this test.
    LogStore::shared().clear();
    // A file name and a percent-encoded URL, as a drop on a script tile logs them.
    const QString message = QStringLiteral("Opening [\"/tmp/a%1b.sh\", \"https://x/y%2Cz %3\"] in Script Editor");
    // As above, nothing may come between this line and the QLOG call.
    const int line = __LINE__ + 1;
    QLOG(message);
    // The length is passed along because the result is a cut-out of the path: read up to the
    // terminator, it could run on into the extension.
    const QString site = QString::fromUtf8(quill::log::callSiteFile(__FILE__).data(),
                                           qsizetype(quill::log::callSiteFile(__FILE__).size()));
    // Joined with + because QString::arg() would take the %1 and %3 inside the message for its own
    // placeholders.
    const QString expected =
        message + QStringLiteral(" (") + site + QLatin1Char(':') + QString::number(line) + QStringLiteral(" TestBody)");
    const auto entries = LogStore::shared().entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().message, expected);
    // Ending in the message also means that no line break follows the last entry of the export.
    EXPECT_TRUE(QString::fromUtf8(DiagnosticsExport().logText(entries)).endsWith(QStringLiteral("] ") + expected));
}

// Whatever a message holds, its entry is one line on the console and nothing in it acts on the terminal: control
// characters are written out as escapes.
TEST(ConsoleLog, ControlCharactersAreWrittenOutAndAnEntryIsOneLine)
{
    // Escape becomes \e, while control characters without a short form get two hex digits. A
    // backslash in the message is not doubled, so a typed \n and an escaped line break look alike.
    // QChar(0x9b) is added separately because in a literal \x9b2J would be read as the single
    // escape \x9b2 followed by J.
    const struct {
        const char* name;
        QString message;
        const char* shown;
    } cases[] = {
        {"a title and a cleared screen", QStringLiteral("\x1b]0;owned\x07\x1b[2J\x1b[31mred"),
         "\\e]0;owned\\x07\\e[2J\\e[31mred"},
        {"a carriage return", QStringLiteral("50%\r100%"), "50%\\r100%"},
        {"a forged line", QStringLiteral("done\nquillmarsh: Warning [Defaults] forged"),
         "done\\nquillmarsh: Warning [Defaults] forged"},
        {"a tab, a delete, a C1 control", QStringLiteral("a\tb\x7f") + QChar(0x9b) + QStringLiteral("2J"),
         "a\\tb\\x7f\\x9b2J"},
        {"plain text", QStringLiteral("Ünïcode stays, and so do \\ and \""), "Ünïcode stays, and so do \\ and \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray line = ConsoleLog::line(
            {QDateTime::currentDateTimeUtc(), QStringLiteral("Script"), QStringLiteral("Debug"), c.message});
        // The level comes before the category, the reverse of their order in the entry, and the
        // time is not shown.
        EXPECT_EQ(line, QByteArray("quillmarsh: Debug [Script] ") + c.shown + '\n');
    }
}

TEST(ConsoleLog, WarningsAlwaysReachStderrAndRoutineLinesOnlyWhenAsked)
{
    // Needed for the qDebug and qWarning lines below, which are expected in the same format under
    // the category Qt.
    LogStore::installQtMessageHandler();
    Logger::setup();
    // In a Qt filter rule the suffix .info selects one message type, so the third rule leaves the
    // routine lines, which are debug messages, hidden.
    const struct {
        const char* rules;
        bool routineShown;
    } cases[] = {{"", false}, {"quillmarsh=true", true}, {"quillmarsh.info=true", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rules);
        QLoggingCategory::setFilterRules(QString::fromLatin1(c.rules));
        // A new capture for each round keeps the output of one rule set from satisfying the checks
        // of the next.
        StderrCapture capture;
        Logger::log(QStringLiteral("routine facade line"));
        QLOG(QStringLiteral("routine log call line"));
        qDebug("a debug line of the toolkit");
        Logger::warning(QStringLiteral("facade warning"));
        QLOG_AT(GlintrowLogLevel::Warning, QString(), QStringLiteral("f()"), QStringLiteral("log call warning"));
        QLOG_AT(GlintrowLogLevel::Error, QString(), QStringLiteral("f()"), QStringLiteral("log call error"));
        qWarning("a warning of the toolkit");
        const QByteArray out = capture.text();
        EXPECT_TRUE(out.contains("quillmarsh: Warning [Logger] facade warning\n")) << out.constData();
        // The text stops at the bracket because the call site follows there; facade lines carry
        // none and are matched up to the line break.
        EXPECT_TRUE(out.contains("quillmarsh: Warning [Log] log call warning (")) << out.constData();
        EXPECT_TRUE(out.contains("quillmarsh: Error [Log] log call error (")) << out.constData();
        EXPECT_TRUE(out.contains("quillmarsh: Warning [Qt] a warning of the toolkit\n")) << out.constData();
        EXPECT_EQ(out.contains("routine facade line"), c.routineShown) << out.constData();
        EXPECT_EQ(out.contains("routine log call line"), c.routineShown) << out.constData();
        EXPECT_EQ(out.contains("a debug line of the toolkit"), c.routineShown) << out.constData();
    }
    // Filter rules apply to the whole process, so they are reset before other tests run.
    QLoggingCategory::setFilterRules(QString());
    // Every line is kept for the export, shown or not.
    EXPECT_GE(logLinesStartingWith(QStringLiteral("routine facade line")), 3);
    // Three is one line per round, including the two rounds that hid it; the shared store may hold
    // more.
    EXPECT_GE(logLinesStartingWith(QStringLiteral("a debug line of the toolkit")), 3);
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

// A line comes back as it was given, whatever its length, script and runs of spaces, and a short line after a long one
// carries nothing of it.
TEST(LogStore, KeepsEachLineWhole)
{
    // Ten places for eight texts, so a difference below cannot come from old lines being dropped.
    LogStore store(10);
    const QStringList texts = {QStringLiteral("Fotos/Ärger/日本.jpg ✓"),
                               QString(70000, QChar(u'é')),
                               QStringLiteral("x"),
                               QString(30000, QChar(u'z')),
                               QString(),
                               QStringLiteral("a  b   c") + QString(600, QChar(u' ')) + QStringLiteral("ü "),
                               QString(3, QChar(u' ')),
                               QStringLiteral("short")};
    for (const QString& text : texts)
        store.append(QStringLiteral("c"), text);
    QStringList back;
    for (const LogStore::Entry& entry : store.entries())
        back.append(entry.message);
    EXPECT_EQ(back, texts);
}

// Lines written as a batch, as text, as UTF-8 or piece by piece with their spaces counted apart, come back as they
// were written, runs of spaces of any length among them.
TEST(LogStore, KeepsEachLineOfABatchWhole)
{
    QStringList texts = {QStringLiteral("Fotos/Ärger/日本.jpg ✓"), QString(), QStringLiteral("a  b   c"),
                         QString(70000, QChar(u'é'))};
    // The runs from 254 to 258 lie on both sides of 256, where a count kept in one byte would
    // wrap. Each text has its run once in the middle and once at the end.
    for (const int run : {2, 3, 254, 255, 256, 257, 258, 600})
        texts.append(QStringLiteral("x") + QString(run, QChar(u' ')) + QStringLiteral("y😀") + QString(run, u' '));
    LogStore::Lines lines;
    for (const QString& text : texts) {
        lines.append(text);
        lines.endLine();
        lines.append(QByteArrayView(text.toUtf8()));
        lines.endLine();
        bool first = true;
        // Empty parts are kept by default, so two spaces between a and b give a, an empty word and
        // b: one space is added before each of the last two, which makes two again.
        for (const QStringView word : QStringView(text).tokenize(u' ')) { // the spaces between words counted apart
            lines.appendSpaces(first ? 0 : 1);
            lines.append(word);
            first = false;
        }
        lines.endLine();
    }
    // Twelve texts written three ways make 36 lines, well within the capacity.
    LogStore store(1000);
    store.append(QStringLiteral("c"), lines);
    QStringList back;
    for (const LogStore::Entry& entry : store.entries())
        back.append(entry.message);
    ASSERT_EQ(back.size(), 3 * texts.size());
    for (qsizetype i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i], texts[i / 3]) << "text " << i / 3 << ", way " << i % 3;
}

} // namespace
