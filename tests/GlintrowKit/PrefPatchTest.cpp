/*
 * Tests preference patches and the typed values they carry: decoding from text, encoding,
 * previews, conversion from QVariant, and the identity of a patch. A value is written as an object
 * with one known kind key and its payload under "_0", and arrays and dictionaries nest such
 * objects. Values are compared by kind and content, patches by id alone, so the patch tests look
 * at values separately. The helpers build nested or counted values for the limit and preview
 * tests, and the tests share no mutable state.
 */
#include "CodingTestSupport.h"

#include "GlintrowKit/PrefPatch.h"
#include "GlintrowKit/UuidText.h"

#include <QDateTime>
#include <QFloat16>
#include <QPoint>
#include <QUrl>

#include <limits>

using Kind = GlintrowCodingError::Kind;
using Value = PrefPatch::Value;
using glintrow::uuidFromText;
using glintrow::uuidText;

// Readable failures: a value prints as its preview.
void PrintTo(const PrefPatch::Value& value, std::ostream* os)
{
    *os << value.preview().toStdString();
}

namespace {

const DecodeCase kValueCases[] = {
    {"null", R"({"null":{}})", R"({"null":{}})"},
    {"null contents unread", R"({"null":{"_0":5}})", R"({"null":{}})"},
    {"null not an object", R"({"null":[]})", nullptr, Kind::TypeMismatch, "null"},
    {"two kinds", R"({"int":{"_0":1},"bool":{"_0":true}})", nullptr, Kind::TypeMismatch, "",
     "Invalid number of keys found, expected one."},
    {"no kind", R"({"float":{"_0":1}})", nullptr, Kind::TypeMismatch, "",
     "Invalid number of keys found, expected one."},
    {"unknown key ignored", R"({"string":{"_0":"s"},"float":1})", R"({"string":{"_0":"s"}})"},
    {"missing _0", R"({"int":{}})", nullptr, Kind::KeyNotFound, "int"},
    {"int", R"({"int":{"_0":-9223372036854775808}})", R"({"int":{"_0":-9223372036854775808}})"},
    {"int fraction", R"({"int":{"_0":0.5}})", nullptr, Kind::DataCorrupted, "int._0"},
    {"int beyond range", R"({"int":{"_0":18446744073709551615}})", nullptr, Kind::DataCorrupted, "int._0"},
    {"bool", R"({"bool":{"_0":false}})", R"({"bool":{"_0":false}})"},
    {"bool as number", R"({"bool":{"_0":1}})", nullptr, Kind::TypeMismatch, "bool._0"},
    {"double", R"({"double":{"_0":2.5}})", R"({"double":{"_0":2.5}})"},
    {"double from integer", R"({"double":{"_0":3}})", R"({"double":{"_0":3}})"},
    {"double as text", R"({"double":{"_0":"2.5"}})", nullptr, Kind::TypeMismatch, "double._0"},
    {"data", R"({"data":{"_0":"AAEC/w=="}})", R"({"data":{"_0":"AAEC/w=="}})"},
    {"empty data", R"({"data":{"_0":""}})", R"({"data":{"_0":""}})"},
    {"data without padding", R"({"data":{"_0":"QQ"}})", nullptr, Kind::DataCorrupted, "data._0",
     "Encountered Data is not valid Base64."},
    {"data with a space", R"({"data":{"_0":"Q Q="}})", nullptr, Kind::DataCorrupted, "data._0"},
    {"data padding inside", R"({"data":{"_0":"QQ=A"}})", nullptr, Kind::DataCorrupted, "data._0"},
    {"data url alphabet", R"({"data":{"_0":"-_-_"}})", nullptr, Kind::DataCorrupted, "data._0"},
    {"data non-ASCII", R"({"data":{"_0":"QQ\u00e9="}})", nullptr, Kind::DataCorrupted, "data._0"},
    {"date", R"({"date":{"_0":-12.25}})", R"({"date":{"_0":-12.25}})"},
    {"date as text", R"({"date":{"_0":"2001-01-01"}})", nullptr, Kind::TypeMismatch, "date._0"},
    {"array", R"({"array":{"_0":[{"int":{"_0":1}},{"null":{}}]}})",
     R"({"array":{"_0":[{"int":{"_0":1}},{"null":{}}]}})"},
    {"array element bad", R"({"array":{"_0":[{"int":{"_0":1}},{"int":{"_0":"x"}}]}})", nullptr, Kind::TypeMismatch,
     "array._0.Index 1.int._0"},
    {"dictionary", R"({"dictionary":{"_0":{"b":{"bool":{"_0":true}},"a":{"string":{"_0":""}}}}})",
     R"({"dictionary":{"_0":{"a":{"string":{"_0":""}},"b":{"bool":{"_0":true}}}}})"},
    {"dictionary member bad", R"({"dictionary":{"_0":{"k":5}}})", nullptr, Kind::TypeMismatch, "dictionary._0.k"},
    {"dictionary as array", R"({"dictionary":{"_0":[]}})", nullptr, Kind::TypeMismatch, "dictionary._0"},
};

// Wraps from the inside out. The string leaf is a value too, so n levels of arrays give values n +
// 1 deep: nestedArrays(1) is an array holding the leaf.
QByteArray nestedArrays(int levels)
{
    QByteArray text = R"({"string":{"_0":"leaf"}})";
    for (int i = 0; i < levels; ++i)
        text = R"({"array":{"_0":[)" + text + "]}}";
    return text;
}

// Element i is the integer i, so ints(3) previews as [0, 1, 2].
Value ints(int count)
{
    Value::Array elements;
    for (int i = 0; i < count; ++i)
        elements.append(Value::integer(i));
    return Value::array(elements);
}

// Inserts from the last letter down: letters(3) adds c, b, a. The previews below expect a first,
// so they show key order and not insertion order. Keys stay within a to z up to a count of 26.
Value letters(int count)
{
    Value::Dictionary entries;
    for (int i = count - 1; i >= 0; --i)
        entries.insert(QString(QChar(u'a' + i)), Value::integer(i));
    return Value::dictionary(entries);
}

} // namespace

TEST(PrefPatchValue, DecodesTheTableOfTexts)
{
    for (const DecodeCase& row : kValueCases)
        checkDecodeCase<Value>(row);
}

TEST(PrefPatchValue, NestingIsBounded)
{
    // The leaf counts as a level: limit - 1 arrays plus the leaf reach the limit exactly and
    // decode, and one more array is refused. Taking the bound from the constant keeps the test
    // valid when the constant changes.
    const int limit = glintrow::coding::kMaxValueNesting;
    EXPECT_TRUE(Value::decode(nestedArrays(limit - 1)).ok());
    const auto tooDeep = Value::decode(nestedArrays(limit));
    ASSERT_FALSE(tooDeep.ok());
    EXPECT_EQ(tooDeep.error().kind, Kind::DataCorrupted);
}

TEST(PrefPatchValue, EveryKindRoundTrips)
{
    // Every byte value once, including zero and those above 127, so that no byte is lost or
    // altered on the way through Base64.
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(static_cast<char>(i));
    // Chosen where a conversion would lose something. The largest qint64, 9223372036854775807,
    // would become 9223372036854775808 if it passed through a double; the smallest denormal, the
    // most negative double and 0.1 need enough digits in the text. Empty containers, empty data
    // and an empty dictionary key are included as well.
    const QList<Value> values{
        Value::string(QStringLiteral("caf\u00e9 \U0001F600")),
        Value::integer(std::numeric_limits<qint64>::max()),
        Value::integer(std::numeric_limits<qint64>::min()),
        Value::boolean(true),
        Value::number(std::numeric_limits<double>::denorm_min()),
        Value::number(-std::numeric_limits<double>::max()),
        Value::number(0.1),
        Value::data(allBytes),
        Value::date(787654321.123456),
        Value::array({Value::null(), ints(3), letters(2)}),
        Value::dictionary({{QStringLiteral("\u00fc"), Value::array({})}, {QString(), Value::data({})}}),
        Value::null(),
    };
    for (const Value& value : values) {
        SCOPED_TRACE(value.preview().toStdString());
        const auto json = value.toJson();
        ASSERT_TRUE(json.ok());
        // Goes through real text and not just the JSON object, so number formatting and string
        // escaping are part of the trip.
        const auto decoded = Value::decode(glintrow::coding::jsonText(*json));
        ASSERT_TRUE(decoded.ok()) << decoded.error().description.toStdString();
        EXPECT_EQ(*decoded, value);
    }
    // The same number under another kind is a different value. Without this a double could come
    // back as an integer and still pass the loop above.
    EXPECT_NE(Value::number(1), Value::integer(1));
    EXPECT_NE(Value::number(1), Value::date(1));
}

TEST(PrefPatchValue, PreviewTable)
{
    // Data previews as its length. Dates count seconds from the start of 2001 in UTC and drop the
    // fraction downwards, so -0.5 shows 23:59:59 of the day before; one too large for a calendar
    // date, 1e300, shows as the plain number. Arrays and dictionaries list ten entries and then an
    // ellipsis: ints(10) is complete, ints(11) is cut. The cut applies at each level by itself, as
    // the nested row shows.
    const struct {
        Value value;
        QString preview;
    } rows[] = {
        {Value::string(QStringLiteral("hi")), QStringLiteral("hi")},
        {Value::integer(-42), QStringLiteral("-42")},
        {Value::boolean(false), QStringLiteral("false")},
        {Value::number(2.5), QStringLiteral("2.5")},
        {Value::number(0.1), QStringLiteral("0.1")},
        {Value::number(1e20), QStringLiteral("1e+20")},
        {Value::data({}), QStringLiteral("0 bytes")},
        {Value::data("abc"), QStringLiteral("3 bytes")},
        {Value::date(0), QStringLiteral("2001-01-01 00:00:00 +0000")},
        {Value::date(-0.5), QStringLiteral("2000-12-31 23:59:59 +0000")},
        {Value::date(1e300), QStringLiteral("1e+300")},
        {Value::array({}), QStringLiteral("[]")},
        {ints(10), QStringLiteral("[0, 1, 2, 3, 4, 5, 6, 7, 8, 9]")},
        {ints(11), QStringLiteral("[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, \u2026]")},
        {Value::dictionary({}), QStringLiteral("{}")},
        {letters(3), QStringLiteral("{a: 0, b: 1, c: 2}")},
        {letters(11), QStringLiteral("{a: 0, b: 1, c: 2, d: 3, e: 4, f: 5, g: 6, h: 7, i: 8, j: 9, \u2026}")},
        {Value::array({ints(12), Value::dictionary({{QStringLiteral("k"), Value::null()}})}),
         QStringLiteral("[[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, \u2026], {k: \u2205}]")},
        {Value::null(), QStringLiteral("\u2205")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.value.preview(), row.preview);
}

TEST(PrefPatchValue, ConversionFromStoredValues)
{
    // Stands for a type without a counterpart; which moment it holds does not matter.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // An input without a counterpart gives nullopt by itself, but inside a list or map only that
    // member is left out and the rest is kept. An unsigned 64-bit number converts only while it
    // fits qint64; above that it gives nullopt and does not wrap to a negative number. A URL
    // becomes its encoded text, with the space as %20.
    const struct {
        const char* name;
        QVariant input;
        std::optional<Value> expected;
    } rows[] = {
        {"text", QStringLiteral("x"), Value::string(QStringLiteral("x"))},
        {"bool", true, Value::boolean(true)},
        {"int", 7, Value::integer(7)},
        {"int64", Q_INT64_C(-5000000000), Value::integer(Q_INT64_C(-5000000000))},
        {"double", 2.5, Value::number(2.5)},
        {"float", 1.5f, Value::number(1.5)},
        {"bytes", QByteArray("ab"), Value::data("ab")},
        // Numbers of other widths: a single byte is a Boolean.
        {"char 1", QVariant::fromValue(char(1)), Value::boolean(true)},
        {"char 0", QVariant::fromValue(char(0)), Value::boolean(false)},
        {"signed char", QVariant::fromValue(static_cast<signed char>(-3)), Value::boolean(true)},
        {"half float", QVariant::fromValue(qfloat16(2.5f)), Value::number(2.5)},
        {"unsigned short", QVariant::fromValue(static_cast<ushort>(7)), Value::integer(7)},
        {"unsigned 64 in range", QVariant::fromValue(Q_UINT64_C(9)), Value::integer(9)},
        {"unsigned 64 above range", QVariant::fromValue(std::numeric_limits<quint64>::max()), std::nullopt},
        {"array skips what has no counterpart", QVariantList{QStringLiteral("a"), now, QPoint(1, 2)},
         Value::array({Value::string(QStringLiteral("a"))})},
        {"string list", QStringList{QStringLiteral("a"), QStringLiteral("b")},
         Value::array({Value::string(QStringLiteral("a")), Value::string(QStringLiteral("b"))})},
        {"dictionary skips what has no counterpart", QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("d"), now}},
         Value::dictionary({{QStringLiteral("a"), Value::integer(1)}})},
        {"hash", QVariantHash{{QStringLiteral("n"), QVariantList{}}},
         Value::dictionary({{QStringLiteral("n"), Value::array({})}})},
        {"url", QUrl(QStringLiteral("file:///tmp/My Docs/")), Value::string(QStringLiteral("file:///tmp/My%20Docs/"))},
        {"date", now, std::nullopt},
        {"other", QPoint(1, 2), std::nullopt},
        {"invalid", QVariant(), std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both sides are optionals, so nullopt matches only nullopt. An invalid QVariant must
        // therefore give no value at all, which is not the same as Value::null().
        EXPECT_EQ(Value::fromPropertyList(row.input), row.expected);
    }
}

TEST(PrefPatch, JsonFormAndIdentity)
{
    // Built without a value, so the "value" key must be left out of the JSON, not written as null.
    PrefPatch patch(QStringLiteral("panelOpacity"));
    const auto json = patch.toJson();
    ASSERT_TRUE(json.ok());
    EXPECT_EQ(json->keys(), (QStringList{QStringLiteral("id"), QStringLiteral("key")}));
    const QString id = json->value(QStringLiteral("id")).toString();
    // 32 hex digits and 4 hyphens. QUuid's default text would be 38 characters long, with braces
    // and in lower case.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(uuidFromText(id), patch.id);

    const auto decoded = PrefPatch::fromJson(*json);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->id, patch.id);
    EXPECT_FALSE(decoded->value.has_value());

    // Another key and another value under the same id still make an equal patch. The hash has to
    // agree with that, or hashed containers would treat equal patches as different.
    PrefPatch sameId(QStringLiteral("other key"), Value::integer(1));
    sameId.id = patch.id;
    EXPECT_EQ(patch, sameId);
    EXPECT_EQ(qHash(patch), qHash(sameId));
    // Each constructed patch gets its own id, so identical key and value are not enough for
    // equality.
    EXPECT_NE(PrefPatch(QStringLiteral("k"), Value::null()), PrefPatch(QStringLiteral("k"), Value::null()));

    // A stored null differs from having no value: it is written as {"null":{}} and comes back as
    // Value::null(), while the patch above came back with an empty optional.
    PrefPatch withNull(QStringLiteral("k"), Value::null());
    EXPECT_EQ(withNull.toJson()->value(QStringLiteral("value")).toObject(), parsedObject(R"({"null":{}})"));
    EXPECT_EQ(PrefPatch::fromJson(*withNull.toJson())->value, Value::null());
}

TEST(PrefPatch, UuidTextIsReadStrictly)
{
    // Only the 36-character form with hyphens in their places is read, in either letter case. Two
    // of the refused texts also have 36 characters, one with a hyphen shifted by a place and one
    // with a leading space, so checking the length alone would not do. The all-zero id is valid,
    // which is why failure is an empty optional and not a null QUuid.
    const struct {
        const char* text;
        bool valid;
    } rows[] = {
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", true},  {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", true},
        {"00000000-0000-0000-0000-000000000000", true},  {"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", false},
        {"E621E1F8C36C495A93FC0C247A3E6E5F", false},     {"E621E1F8-C36C-495A-93FC-0C247A3E6E5", false},
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5G", false}, {"E621E1F8-C36C-495A-93FC0-C247A3E6E5F", false},
        {" E621E1F8-C36C-495A-93FC-0C247A3E6E5", false}, {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(uuidFromText(QString::fromLatin1(row.text)).has_value(), row.valid) << row.text;
    // Lower case is accepted but upper case is written, so an id's text may change on a round trip
    // while the id stays the same.
    EXPECT_EQ(uuidText(*uuidFromText(u"e621e1f8-c36c-495a-93fc-0c247a3e6e5f")),
              QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
}
