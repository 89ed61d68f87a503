/*
 * Exercises the JSON text form of GlintrowServerMessage. A message is an object in which exactly
 * one known key names the case, and the body under that key holds the payload as "_0". A table
 * covers decoding, with failures told by error kind, path and sometimes description; the other
 * tests cover a round trip of the message kinds, exact output bytes, a value JSON cannot express,
 * and limits on nesting and size. Each test builds its own messages, so none depends on another.
 */
#include "CodingTestSupport.h"

#include "GlintrowKit/GlintrowServerMessage.h"

#include <limits>

using Kind = GlintrowCodingError::Kind;

namespace {

// The same description serves for no known key and for more than one, since unknown keys do not
// count either way.
constexpr const char* kKeys = "Invalid number of keys found, expected one.";

// A row holds a label, the input, the JSON expected back (nullptr for a refusal), then error kind,
// path and description. Paths are joined by dots, array positions read "Index n", and the root is
// empty. A missing key is reported at its container, so {"ack":{}} fails at "ack", while a null or
// mistyped value is reported at itself, "ack._0". Accepted input may come back normalised: 42.0 as
// 42, schemaVersion 7 as 1, a lower-case id in upper case, and a null patch value as no key.
const DecodeCase kServerCases[] = {
    // The envelope.
    {"empty object", "{}", nullptr, Kind::TypeMismatch, "", kKeys},
    {"two cases", R"({"ack":{"_0":"a"},"error":{"_0":"b"}})", nullptr, Kind::TypeMismatch, "", kKeys},
    {"only unknown keys", R"({"hello":{"_0":"a"}})", nullptr, Kind::TypeMismatch, "", kKeys},
    {"unknown key ignored", R"({"ack":{"_0":"ok"},"bogus":1})", R"({"ack":{"_0":"ok"}})"},
    {"extra keys in the body ignored", R"({"error":{"_0":"bad","_1":2}})", R"({"error":{"_0":"bad"}})"},
    {"top level array", "[]", nullptr, Kind::TypeMismatch, "",
     "Expected to decode Dictionary<String, Any> but found an array instead."},
    {"not JSON", "{\"ack\":", nullptr, Kind::DataCorrupted, ""},
    {"empty text", "", nullptr, Kind::DataCorrupted, ""},
    {"body not an object", R"({"ack":"ok"})", nullptr, Kind::TypeMismatch, "ack"},
    {"payload without _0", R"({"ack":{}})", nullptr, Kind::KeyNotFound, "ack", "No value associated with key \"_0\"."},
    {"null payload", R"({"ack":{"_0":null}})", nullptr, Kind::ValueNotFound, "ack._0"},
    {"payload of another type", R"({"ack":{"_0":5}})", nullptr, Kind::TypeMismatch, "ack._0",
     "Expected to decode String but found a number instead."},
    // requestDefaults: no payload, contents unread.
    {"requestDefaults", R"({"requestDefaults":{}})", R"({"requestDefaults":{}})"},
    {"requestDefaults contents unread", R"({"requestDefaults":{"_0":[1,2]}})", R"({"requestDefaults":{}})"},
    {"requestDefaults not an object", R"({"requestDefaults":[]})", nullptr, Kind::TypeMismatch, "requestDefaults"},
    {"requestDefaults null", R"({"requestDefaults":null})", nullptr, Kind::ValueNotFound, "requestDefaults"},
    // Appearance.
    {"dark", R"({"appearanceChangeRequest":{"_0":"dark"}})", R"({"appearanceChangeRequest":{"_0":"dark"}})"},
    {"light", R"({"appearanceChangeRequest":{"_0":"light"}})", R"({"appearanceChangeRequest":{"_0":"light"}})"},
    {"grey", R"({"appearanceChangeRequest":{"_0":"grey"}})", nullptr, Kind::DataCorrupted, "appearanceChangeRequest._0",
     "Cannot initialize Appearance from invalid String value grey"},
    {"Dark", R"({"appearanceChangeRequest":{"_0":"Dark"}})", nullptr, Kind::DataCorrupted,
     "appearanceChangeRequest._0"},
    // Window numbers are 64-bit: kept exactly at the limits, refused (never converted) beyond them.
    {"int64 max", R"({"windowAsKeyRequest":{"_0":9223372036854775807}})",
     R"({"windowAsKeyRequest":{"_0":9223372036854775807}})"},
    {"int64 min", R"({"windowAsKeyRequest":{"_0":-9223372036854775808}})",
     R"({"windowAsKeyRequest":{"_0":-9223372036854775808}})"},
    {"above int64", R"({"windowAsKeyRequest":{"_0":9223372036854775808}})", nullptr, Kind::DataCorrupted,
     "windowAsKeyRequest._0"},
    {"huge", R"({"windowAsKeyRequest":{"_0":1e300}})", nullptr, Kind::DataCorrupted, "windowAsKeyRequest._0"},
    {"fraction", R"({"windowAsKeyRequest":{"_0":1.5}})", nullptr, Kind::DataCorrupted, "windowAsKeyRequest._0"},
    {"whole double", R"({"windowAsKeyRequest":{"_0":42.0}})", R"({"windowAsKeyRequest":{"_0":42}})"},
    {"number as text", R"({"windowAsKeyRequest":{"_0":"7"}})", nullptr, Kind::TypeMismatch, "windowAsKeyRequest._0"},
    {"bool as number", R"({"windowAsKeyRequest":{"_0":true}})", nullptr, Kind::TypeMismatch, "windowAsKeyRequest._0"},
    // Resize requests: "schemaVersion" is not read, frames are [[x, y], [w, h]].
    {"resize", R"({"windowResizeRequest":{"_0":{"schemaVersion":7,"windowNumber":3,"frame":[[10,20],[300,200]]}}})",
     R"({"windowResizeRequest":{"_0":{"schemaVersion":1,"windowNumber":3,"frame":[[10,20],[300,200]]}}})"},
    {"resize without schemaVersion", R"({"windowResizeRequest":{"_0":{"windowNumber":3,"frame":[[0.5,-2],[1,2]]}}})",
     R"({"windowResizeRequest":{"_0":{"schemaVersion":1,"windowNumber":3,"frame":[[0.5,-2],[1,2]]}}})"},
    {"frame ends early", R"({"windowResizeRequest":{"_0":{"windowNumber":3,"frame":[[10,20]]}}})", nullptr,
     Kind::ValueNotFound, "windowResizeRequest._0.frame.Index 1", "Unkeyed container is at end."},
    {"frame point short", R"({"windowResizeRequest":{"_0":{"windowNumber":3,"frame":[[10],[1,1]]}}})", nullptr,
     Kind::ValueNotFound, "windowResizeRequest._0.frame.Index 0.Index 1"},
    {"frame text", R"({"windowResizeRequest":{"_0":{"windowNumber":3,"frame":[[10,"x"],[1,1]]}}})", nullptr,
     Kind::TypeMismatch, "windowResizeRequest._0.frame.Index 0.Index 1"},
    {"frame as object", R"({"windowResizeRequest":{"_0":{"windowNumber":3,"frame":{"x":1}}}})", nullptr,
     Kind::TypeMismatch, "windowResizeRequest._0.frame"},
    {"resize without number", R"({"windowResizeRequest":{"_0":{"frame":[[1,2],[3,4]]}}})", nullptr, Kind::KeyNotFound,
     "windowResizeRequest._0"},
    // Preference patches.
    {"patch",
     R"({"userDefaultsPatch":{"_0":[{"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","key":"k","value":{"int":{"_0":3}}}]}})",
     R"({"userDefaultsPatch":{"_0":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","key":"k","value":{"int":{"_0":3}}}]}})"},
    {"patch with null value",
     R"({"userDefaultsPatch":{"_0":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","key":"k","value":null}]}})",
     R"({"userDefaultsPatch":{"_0":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","key":"k"}]}})"},
    {"patch id in braces",
     R"({"userDefaultsPatch":{"_0":[{"id":"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}","key":"k"}]}})", nullptr,
     Kind::DataCorrupted, "userDefaultsPatch._0.Index 0.id", "Attempted to decode UUID from invalid UUID string."},
    {"patch without key", R"({"userDefaultsPatch":{"_0":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}]}})", nullptr,
     Kind::KeyNotFound, "userDefaultsPatch._0.Index 0"},
    {"patch value without _0",
     R"({"userDefaultsPatch":{"_0":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","key":"k","value":{"int":{}}}]}})",
     nullptr, Kind::KeyNotFound, "userDefaultsPatch._0.Index 0.value.int"},
    {"second patch bad",
     R"({"userDefaultsPatch":{"_0":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","key":"k"},{"id":"x","key":"k"}]}})",
     nullptr, Kind::DataCorrupted, "userDefaultsPatch._0.Index 1.id"},
    {"language", R"({"languageChangeRequest":{"_0":"de"}})", R"({"languageChangeRequest":{"_0":"de"}})"},
};

} // namespace

TEST(GlintrowServerMessage, DecodesTheTableOfTexts)
{
    for (const DecodeCase& row : kServerCases)
        checkDecodeCase<GlintrowServerMessage>(row);
}

TEST(GlintrowServerMessage, EveryCaseRoundTrips)
{
    // One patch has a value and one has none, so both forms of the optional field make the trip.
    PrefPatch withValue(QStringLiteral("volume"), PrefPatch::Value::number(0.75));
    PrefPatch withoutValue(QStringLiteral("removed"));
    // One message for each case name used in the table above. The checks after the loop pick
    // entries 2, 3 and 5 by position, so add new kinds at the end. The error text holds non-ASCII
    // characters to send them through the encoded bytes, and the window number is the smallest
    // qint64.
    const QList<GlintrowServerMessage> messages{
        GlintrowServerMessage::ack(QStringLiteral("done")),
        GlintrowServerMessage::error(QStringLiteral("nope \u00e9\u2603")),
        GlintrowServerMessage::windowAsKeyRequest(std::numeric_limits<qint64>::min()),
        GlintrowServerMessage::windowResizeRequest(WindowResizeRequest(12, QRectF(-5.25, 7, 640, 480))),
        GlintrowServerMessage::appearanceChangeRequest(Appearance::dark),
        GlintrowServerMessage::userDefaultsPatch({withValue, withoutValue}),
        GlintrowServerMessage::languageChangeRequest(QStringLiteral("fr")),
        GlintrowServerMessage::requestDefaults(),
    };
    // Has to be raised by hand together with the list.
    ASSERT_EQ(messages.size(), 8);
    for (const GlintrowServerMessage& message : messages) {
        // Puts the case name into failure output, since the loop body is the same for every
        // message.
        SCOPED_TRACE(GlintrowServerMessage::caseName(message.kind()).toStdString());
        const auto text = message.encode();
        // A failed ASSERT leaves the whole test, not just this pass, so the result is not
        // dereferenced when there is none.
        ASSERT_TRUE(text.ok());
        const auto decoded = GlintrowServerMessage::decode(*text);
        ASSERT_TRUE(decoded.ok()) << decoded.error().description.toStdString();
        EXPECT_EQ(decoded->kind(), message.kind());
        // Matching kinds say nothing about the payload; comparing the JSON of both messages covers
        // it for every kind without a separate accessor call.
        EXPECT_EQ(*decoded->toJson(), *message.toJson());
    }
    const auto resize = GlintrowServerMessage::decode(*messages[3].encode());
    // The accessors are checked on decoded messages as well, because the JSON comparison above
    // does not go through them. The coordinate -5.25 is exact in binary, so the frame can be
    // compared directly.
    EXPECT_EQ(*resize->resizeRequest(), WindowResizeRequest(12, QRectF(-5.25, 7, 640, 480)));
    const auto patches = GlintrowServerMessage::decode(*messages[5].encode());
    ASSERT_EQ(patches->patches()->size(), 2);
    EXPECT_EQ(patches->patches()->at(0), withValue);
    // Patches compare equal by id alone, so the line above would pass with a wrong value. The
    // value needs its own check.
    EXPECT_EQ(patches->patches()->at(0).value, withValue.value);
    EXPECT_FALSE(patches->patches()->at(1).value.has_value());
    EXPECT_EQ(*GlintrowServerMessage::decode(*messages[2].encode())->windowNumber(),
              std::numeric_limits<qint64>::min());
}

TEST(GlintrowServerMessage, EncodesRequestDefaultsAsAnEmptyObject)
{
    // Compares exact bytes, which also fixes the compact form without spaces. The body of
    // requestDefaults must be written as an empty object: the table above shows that null or an
    // array in its place is refused on decoding.
    EXPECT_EQ(*GlintrowServerMessage::requestDefaults().encode(), QByteArray(R"({"requestDefaults":{}})"));
    EXPECT_EQ(*GlintrowServerMessage::ack(QStringLiteral("a")).encode(), QByteArray(R"({"ack":{"_0":"a"}})"));
}

TEST(GlintrowServerMessage, RefusesAFrameJsonCannotHold)
{
    // JSON has no way to write NaN. The request can be built with it, and the failure comes only
    // from encode().
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto encoded =
        GlintrowServerMessage::windowResizeRequest(WindowResizeRequest(1, QRectF(0, 0, nan, 1))).encode();
    ASSERT_FALSE(encoded.ok());
    EXPECT_EQ(encoded.error().kind, Kind::InvalidValue);
    // The frame is written as [[x, y], [w, h]], so the NaN width is element 0 of pair 1.
    EXPECT_EQ(encoded.error().pathText(), QStringLiteral("windowResizeRequest._0.frame.Index 1.Index 0"));
}

TEST(GlintrowServerMessage, BoundsHostileInput)
{
    // Nesting far beyond anything the decoders follow, and text beyond the size cap, fail without recursing.
    const QByteArray deep = QByteArray(R"({"userDefaultsPatch":{"_0":)") + QByteArray(200000, '[');
    // The 200000 brackets are also left unclosed, so an error is certain. What matters is that
    // decode returns one, where a recursion per bracket could exhaust the stack.
    EXPECT_EQ(GlintrowServerMessage::decode(deep).error().kind, Kind::DataCorrupted);

    // The payload alone is as long as the cap. The 14 bytes before it and the 3 after it take the
    // text 17 bytes over, while it stays well-formed, so its size is the only reason to refuse it.
    QByteArray huge = R"({"ack":{"_0":")";
    huge += QByteArray(glintrow::coding::kMaxJsonTextBytes, 'a');
    huge += R"("}})";
    const auto tooLarge = GlintrowServerMessage::decode(huge);
    ASSERT_FALSE(tooLarge.ok());
    EXPECT_EQ(tooLarge.error().kind, Kind::DataCorrupted);
    // Malformed text gives the same error kind, so only the description shows that the size limit
    // was what stopped it.
    EXPECT_TRUE(tooLarge.error().description.contains(QStringLiteral("too large")));
}
