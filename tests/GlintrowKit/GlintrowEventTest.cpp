/*
 * Checks the JSON form of GlintrowEvent in both directions. Encoding is compared with literal keys
 * and numbers, decoding is driven by texts that must be accepted or refused, and the last test
 * sends events out as compact text and back. sampleEvent supplies events to encode, while parse
 * turns literals into the object that fromJson takes. The tests share no state, so their order
 * does not matter.
 */
#include "GlintrowKit/GlintrowEvent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// The id is new on each call, so two sample events differ at least in that. File and function are
// fixed here; a test that needs them absent has to construct the event itself, as the bare event
// below does.
GlintrowEvent sampleEvent(std::optional<GlintrowContext> context = std::nullopt, std::optional<qint64> line = 42,
                          QString category = QStringLiteral("App"), QVector<GlintrowExtras> extras = {})
{
    return GlintrowEvent(QUuid::createUuid(), 787654321.125, GlintrowEventType::Log, GlintrowLogLevel::Warning,
                         std::move(category), QStringLiteral("Running in UI test mode"), std::move(context),
                         QStringLiteral("QuillApp/AppDelegate"), QStringLiteral("applicationDidFinishLaunching"), line,
                         std::move(extras), GlintrowLogSource::Log);
}

// Malformed text gives an empty object instead of an error. A text in a refusal case must
// therefore be well-formed JSON, or it is refused without reaching the field it is about.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(GlintrowEventJson, EncodesTheDocumentedKeysAndOmitsAbsentOptionals)
{
    const QJsonObject plain = sampleEvent().toJson();
    // QJsonObject returns its keys sorted, so this list is alphabetical whatever order the encoder
    // inserts them in.
    EXPECT_EQ(plain.keys(), (QStringList{"category", "extras", "file", "function", "level", "line", "message", "source",
                                         "timestamp", "type"}));
    // The fraction .125 is exact in binary, so plain equality works without a tolerance.
    EXPECT_EQ(plain.value("timestamp").toDouble(), 787654321.125);
    // Bare numbers instead of enum casts: renumbering an enumerator changes the JSON and fails
    // here.
    EXPECT_EQ(plain.value("type"), QJsonValue(0));
    EXPECT_EQ(plain.value("level"), QJsonValue(3));
    EXPECT_EQ(plain.value("source"), QJsonValue(3));
    EXPECT_EQ(plain.value("extras"), QJsonValue(QJsonArray()));
    EXPECT_FALSE(plain.contains("id"));

    const QJsonObject withContext = sampleEvent(GlintrowContext{{"k", "v"}}).toJson();
    // The ten keys listed above plus "context".
    EXPECT_EQ(withContext.size(), 11);
    EXPECT_EQ(withContext.value("context").toObject().value("k"), QJsonValue("v"));

    const QJsonObject emptyCategory = sampleEvent(std::nullopt, 0, QString(), {GlintrowExtras::StackTrace}).toJson();
    EXPECT_EQ(emptyCategory.value("category"), QJsonValue(""));
    EXPECT_EQ(emptyCategory.value("line"), QJsonValue(0));
    EXPECT_EQ(emptyCategory.value("extras"), QJsonValue(QJsonArray{2}));

    // Context, file, function and line are all absent here, which leaves seven keys.
    GlintrowEvent bare(QUuid::createUuid(), 0, GlintrowEventType::AppExited, GlintrowLogLevel::Trace, {}, {},
                       std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, GlintrowLogSource::Stdout);
    const QJsonObject bareJson = bare.toJson();
    EXPECT_EQ(bareJson.keys(), (QStringList{"category", "extras", "level", "message", "source", "timestamp", "type"}));
    // Absent optionals are left out, never written as null.
    EXPECT_FALSE(QJsonDocument(bareJson).toJson().contains("null"));
}

TEST(GlintrowEventJson, DecodingTable)
{
    // The object is left open on purpose: each tail below adds its fields and the closing brace.
    const char* base = R"({"timestamp":1.5,"type":0,"level":3,"category":"","message":"m","extras":[],"source":3)";
    struct Case {
        std::string tail;
        bool ok;
    };
    // For an optional field null counts as absent, and unknown keys are skipped. A line may use
    // the whole qint64 range, but a fraction, a text or 1e300 refuses the entire event.
    const Case cases[] = {
        {"}", true},
        {R"(,"file":null,"line":null,"context":null,"unknown":[1,2]})", true},
        {R"(,"line":9223372036854775807})", true},
        {R"(,"line":-9223372036854775808})", true},
        {R"(,"context":{"a":"b"},"file":"f","function":"g","line":0})", true},
        {R"(,"line":1.5})", false},
        {R"(,"line":"1"})", false},
        {R"(,"line":1e300})", false},
        {R"(,"context":{"a":1}})", false},
        {R"(,"context":[]})", false},
        {R"(,"file":3})", false},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(base) + c.tail;
        QString error;
        const auto event = GlintrowEvent::fromJson(parse(text.c_str()), &error);
        EXPECT_EQ(event.has_value(), c.ok) << text << " " << error.toStdString();
    }
    // Each text departs from an acceptable one in a single field. Required fields may be neither
    // missing nor null, unlike the optional ones above, and enum numbers are range checked: source
    // 3 decodes, source 4 does not.
    const char* refused[] = {
        R"({"timestamp":1.5,"type":0,"level":3,"category":"","message":"m","source":3})",              // no extras
        R"({"timestamp":1.5,"type":0,"level":3,"category":"","message":"m","extras":[]})",             // no source
        R"({"type":0,"level":3,"category":"","message":"m","extras":[],"source":3})",                  // no timestamp
        R"({"timestamp":1.5,"type":0,"level":6,"category":"","message":"m","extras":[],"source":3})",  // level 6
        R"({"timestamp":1.5,"type":0,"level":-1,"category":"","message":"m","extras":[],"source":3})", // level -1
        R"({"timestamp":1.5,"type":0,"level":true,"category":"","message":"m","extras":[],"source":3})",
        R"({"timestamp":1.5,"type":3,"level":1,"category":"","message":"m","extras":[],"source":3})",
        R"({"timestamp":1.5,"type":0,"level":1,"category":null,"message":"m","extras":[],"source":3})",
        R"({"timestamp":1.5,"type":0,"level":1,"category":"","message":"m","extras":[3],"source":3})",
        R"({"timestamp":"now","type":0,"level":1,"category":"","message":"m","extras":[],"source":3})",
        R"({"timestamp":1.5,"type":0,"level":1,"category":"","message":"m","extras":[],"source":4})",
    };
    for (const char* text : refused)
        EXPECT_FALSE(GlintrowEvent::fromJson(parse(text))) << text;

    const auto warning = GlintrowEvent::fromJson(
        parse(R"({"timestamp":1.5,"type":0,"level":3,"category":"App","message":"m","extras":[0,1],"source":2})"));
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->level(), GlintrowLogLevel::Warning);
    EXPECT_EQ(warning->source(), GlintrowLogSource::OSLog);
    EXPECT_EQ(warning->extras(), (QVector<GlintrowExtras>{GlintrowExtras::Highlight, GlintrowExtras::NewStart}));
    EXPECT_FALSE(warning->file());
    EXPECT_FALSE(warning->line());
}

TEST(GlintrowEventJson, RoundTripKeepsEveryFieldButTheId)
{
    for (const GlintrowEvent& event :
         {sampleEvent(), sampleEvent(GlintrowContext{{"a", "1"}, {"b", ""}}, std::numeric_limits<qint64>::min()),
          sampleEvent(std::nullopt, std::nullopt, QString(), {GlintrowExtras::NewStart, GlintrowExtras::Highlight})}) {
        const QByteArray text = QJsonDocument(event.toJson()).toJson(QJsonDocument::Compact);
        // The same text is decoded twice because the id is not in the JSON: each decode makes a
        // new one. sameContent therefore has to hold between events whose ids differ.
        const auto first = GlintrowEvent::fromJson(QJsonDocument::fromJson(text).object());
        const auto second = GlintrowEvent::fromJson(QJsonDocument::fromJson(text).object());
        ASSERT_TRUE(first && second) << text.constData();
        EXPECT_TRUE(first->sameContent(event)) << text.constData();
        EXPECT_NE(first->id(), event.id());
        EXPECT_NE(first->id(), second->id());
    }
}

} // namespace
