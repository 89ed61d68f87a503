/*
 * Tests how client messages turn into JSON text and back. A table of raw texts drives decoding,
 * good and bad, through checkDecodeCase(), which re-encodes what was decoded. Messages built in
 * code are then encoded, decoded and compared, and the last tests pin the exact text of an empty
 * environment and the errors for numbers JSON has no form for.
 */
#include "CodingTestSupport.h"

#include "GlintrowKit/GlintrowClientMessage.h"

#include <limits>

using Kind = GlintrowCodingError::Kind;

namespace {

// A row with a third text must decode and re-encode to it; a row with nullptr there must fail with
// the given kind and path. The one-key rule counts known cases: "ack" beside an unknown "x"
// decodes, "ack" beside "log" fails, and a server-only key counts as none. For a missing key the
// path stops at the object that lacks it, so a missing "build" reports "info._0" and the key's
// name appears in the description.
const DecodeCase kClientCases[] = {
    {"empty object", "{}", nullptr, Kind::TypeMismatch, "", "Invalid number of keys found, expected one."},
    {"log and ack", R"({"ack":{"_0":"a"},"log":{"_0":{}}})", nullptr, Kind::TypeMismatch, "",
     "Invalid number of keys found, expected one."},
    {"server-only case", R"({"requestDefaults":{}})", nullptr, Kind::TypeMismatch, ""},
    {"ack", R"({"ack":{"_0":""},"x":{}})", R"({"ack":{"_0":""}})"},
    {"log",
     R"({"log":{"_0":{"timestamp":1.5,"type":0,"level":3,"category":"","message":"m","extras":[2],"source":3,"unknown":1}}})",
     R"({"log":{"_0":{"timestamp":1.5,"type":0,"level":3,"category":"","message":"m","extras":[2],"source":3}}})"},
    {"log with a bad level",
     R"({"log":{"_0":{"timestamp":1,"type":0,"level":6,"category":"","message":"m","extras":[],"source":3}}})", nullptr,
     Kind::DataCorrupted, "log._0"},
    {"log not an object", R"({"log":{"_0":[]}})", nullptr, Kind::TypeMismatch, "log._0"},
    // Environment: "schema" is not read, language and appearance may be missing or null.
    {"environment", R"({"environment":{"_0":{"schema":5}}})", R"({"environment":{"_0":{"schema":1}}})"},
    {"environment nulls", R"({"environment":{"_0":{"language":null,"appearance":"dark"}}})",
     R"({"environment":{"_0":{"schema":1,"appearance":"dark"}}})"},
    {"environment language number", R"({"environment":{"_0":{"language":5}}})", nullptr, Kind::TypeMismatch,
     "environment._0.language"},
    // Info: "schemaVersion" is not read, bundleId optional, the rest required.
    {"info",
     R"({"info":{"_0":{"schemaVersion":7,"name":"Q","version":"2.4","build":"1","localizations":["en","de"]}}})",
     R"({"info":{"_0":{"schemaVersion":1,"name":"Q","version":"2.4","build":"1","localizations":["en","de"]}}})"},
    {"info with bundleId",
     R"({"info":{"_0":{"name":"Q","bundleId":"com.x","version":"2","build":"1","localizations":[]}}})",
     R"({"info":{"_0":{"schemaVersion":1,"name":"Q","bundleId":"com.x","version":"2","build":"1","localizations":[]}}})"},
    {"info without build", R"({"info":{"_0":{"name":"Q","version":"2","localizations":[]}}})", nullptr,
     Kind::KeyNotFound, "info._0", "No value associated with key \"build\"."},
    {"info localization number", R"({"info":{"_0":{"name":"Q","version":"2","build":"1","localizations":["en",3]}}})",
     nullptr, Kind::TypeMismatch, "info._0.localizations.Index 1"},
    // Windows.
    {"windows", R"({"windows":{"_0":[{"windowNumber":-1,"title":"T","frame":[[10,20],[300,200]]}]}})",
     R"({"windows":{"_0":[{"schemaVersion":1,"windowNumber":-1,"title":"T","frame":[[10,20],[300,200]]}]}})"},
    {"window without title", R"({"windows":{"_0":[{"windowNumber":1,"frame":[[0,0],[1,1]]}]}})", nullptr,
     Kind::KeyNotFound, "windows._0.Index 0"},
    {"windows not an array", R"({"windows":{"_0":{}}})", nullptr, Kind::TypeMismatch, "windows._0"},
    {"defaults", R"({"defaults":{"_0":[]}})", R"({"defaults":{"_0":[]}})"},
};

// Values that a careless conversion would damage: a check mark outside ASCII, and the largest
// qint64, which a double would round up to 2^63. The timestamp's fraction is 1/8, so a double
// holds it exactly. Each call makes a new random id.
GlintrowEvent sampleEvent()
{
    return GlintrowEvent(QUuid::createUuid(), 787654321.125, GlintrowEventType::AppStarted, GlintrowLogLevel::Fatal,
                         QStringLiteral("Storage"), QStringLiteral("saved \u2713"),
                         GlintrowContext{{QStringLiteral("set"), QStringLiteral("1")}},
                         QStringLiteral("Core/Storage/TilesStorageService"), QStringLiteral("saveTilesConfig"),
                         std::numeric_limits<qint64>::max(), {GlintrowExtras::Highlight, GlintrowExtras::StackTrace},
                         GlintrowLogSource::Stderr);
}

} // namespace

TEST(GlintrowClientMessage, DecodesTheTableOfTexts)
{
    // A failed ASSERT inside checkDecodeCase() leaves that function alone, so the remaining rows
    // still run.
    for (const DecodeCase& row : kClientCases)
        checkDecodeCase<GlintrowClientMessage>(row);
}

TEST(GlintrowClientMessage, EveryCaseRoundTrips)
{
    AppInfo info;
    info.name = QStringLiteral("Quillmarsh");
    info.bundleId = QStringLiteral("com.hollowreed.Quillmarsh");
    info.version = QStringLiteral("2.4.0");
    info.build = QStringLiteral("1");
    info.localizations = {QStringLiteral("en")};
    AppWindow window;
    window.windowNumber = 4;
    window.title = QStringLiteral("Control panel");
    window.frame = QRectF(100.5, 80, 520, 360);
    // The order matters: the checks after the loop pick the log, environment, info and windows
    // messages by index 2, 3, 4 and 5.
    const QList<GlintrowClientMessage> messages{
        GlintrowClientMessage::ack(QStringLiteral("ok")),
        GlintrowClientMessage::error(QStringLiteral("failed")),
        GlintrowClientMessage::log(sampleEvent()),
        GlintrowClientMessage::environment(AppEnvironment{1, QStringLiteral("en"), QStringLiteral("dark")}),
        GlintrowClientMessage::info(info),
        GlintrowClientMessage::windows({window, AppWindow{}}),
        GlintrowClientMessage::defaults({PrefPatch(QStringLiteral("defaultAction"), PrefPatch::Value::integer(1))}),
    };
    // Stops the test if an entry is added or dropped, before the indexes below are used.
    ASSERT_EQ(messages.size(), 7);
    for (const GlintrowClientMessage& message : messages) {
        SCOPED_TRACE(GlintrowClientMessage::caseName(message.kind()).toStdString());
        const auto text = message.encode();
        ASSERT_TRUE(text.ok());
        const auto decoded = GlintrowClientMessage::decode(*text);
        ASSERT_TRUE(decoded.ok()) << decoded.error().description.toStdString();
        EXPECT_EQ(decoded->kind(), message.kind());
        // Compared as JSON, which suits every kind of message and leaves out the event's id, since
        // that does not survive the trip.
        EXPECT_EQ(*decoded->toJson(), *message.toJson());
    }
    // Dereferenced without a check because the loop above has already decoded this message, and
    // its ASSERTs would have ended the test on failure.
    const auto log = GlintrowClientMessage::decode(*messages[2].encode());
    EXPECT_TRUE(log->event()->sameContent(*messages[2].event()));
    // The id is not carried in the text, so the decoded event has another one; sameContent() has
    // to ignore it for the line above to hold.
    EXPECT_NE(log->event()->id(), messages[2].event()->id());
    EXPECT_EQ(*GlintrowClientMessage::decode(*messages[3].encode())->appEnvironment(), *messages[3].appEnvironment());
    EXPECT_EQ(*GlintrowClientMessage::decode(*messages[5].encode())->appWindows(), *messages[5].appWindows());
    // Held by value because the decoded message is a temporary that is gone after this statement;
    // a reference into it would dangle.
    const auto decodedInfo = *GlintrowClientMessage::decode(*messages[4].encode())->appInfo();
    EXPECT_EQ(decodedInfo.bundleId, info.bundleId);
    EXPECT_EQ(decodedInfo.localizations, info.localizations);
}

TEST(GlintrowClientMessage, EnvironmentWithoutValuesEncodesOnlyTheSchema)
{
    // Missing language and appearance are left out of the object, not written as null.
    EXPECT_EQ(*AppEnvironment{}.toJson(), parsedObject(R"({"schema":1})"));
    // Compared byte for byte, so this also fixes the compact form without spaces.
    EXPECT_EQ(*GlintrowClientMessage::environment({}).encode(), QByteArray(R"({"environment":{"_0":{"schema":1}}})"));
}

TEST(GlintrowClientMessage, RefusesValuesJsonCannotHold)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity can be stored in an event; the failure comes when it is encoded.
    const GlintrowEvent event(QUuid::createUuid(), inf, GlintrowEventType::Log, GlintrowLogLevel::Info, {}, {}, {}, {},
                              {}, {}, {}, GlintrowLogSource::Log);
    const auto log = GlintrowClientMessage::log(event).encode();
    ASSERT_FALSE(log.ok());
    EXPECT_EQ(log.error().kind, Kind::InvalidValue);
    // The path leads from the message's case through its payload to the field that failed.
    EXPECT_EQ(log.error().pathText(), QStringLiteral("log._0.timestamp"));

    // The bad number sits deep inside: a date in an array in the first patch. The path must name
    // each level, so "Index 0" appears twice, first for the patch in the list and then for the
    // date in the array.
    const auto patch = GlintrowClientMessage::defaults(
                           {PrefPatch(QStringLiteral("k"), PrefPatch::Value::array({PrefPatch::Value::date(-inf)}))})
                           .encode();
    ASSERT_FALSE(patch.ok());
    EXPECT_EQ(patch.error().pathText(), QStringLiteral("defaults._0.Index 0.value.array._0.Index 0.date._0"));
}
