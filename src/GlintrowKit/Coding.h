#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <utility>
#include <variant>

// The JSON codecs of the viewer messages: their error value, their result type and the path-aware readers every
// decoder is built from. Everything a decoder reads comes from outside the process: each reader checks the JSON
// type, numbers are range-checked before any conversion, and nesting and size are bounded.

struct GlintrowCodingError {
    enum class Kind {
        TypeMismatch,  // a value of another JSON type, or an envelope without exactly one case
        ValueNotFound, // null, or an array that ends too early
        KeyNotFound,   // a required key is missing
        DataCorrupted, // not JSON, too large or too deep, a bad UUID or Base64 text, a number out of range
        InvalidValue,  // encoding: a value JSON cannot hold (a non-finite number)
    };

    Kind kind;
    // Keys and array positions ("Index 0") from the top level down to the failing value.
    QStringList codingPath;
    QString description;

    // The path as one text, "userDefaultsPatch._0.Index 0.id"; empty at the top level.
    QString pathText() const { return codingPath.join(QLatin1Char('.')); }
};

// A decoded or encoded value, or the error that stopped the coding. There is no partial value.
template <typename T>
class GlintrowResult {
public:
    GlintrowResult(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    GlintrowResult(GlintrowCodingError error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    const GlintrowCodingError& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, GlintrowCodingError> m_state;
};

// Evaluates a result expression; on failure returns its error from the enclosing function, otherwise declares
// `var` with the value.
#define GLINTROW_TRY(var, expr)                                                                                        \
    auto var##Result_ = (expr);                                                                                        \
    if (!var##Result_.ok())                                                                                            \
        return var##Result_.error();                                                                                   \
    auto var = std::move(var##Result_).value()

namespace glintrow::coding {

using Path = QStringList;

// Messages larger than this are refused before parsing.
inline constexpr qsizetype kMaxJsonTextBytes = 16 * 1024 * 1024;
// Preference values nested deeper than this are refused (each level is three JSON levels deep).
inline constexpr int kMaxValueNesting = 100;

// The one text of the envelope decoders of our own.
inline constexpr const char* kInvalidNumberOfKeys = "Invalid number of keys found, expected one.";

Path appended(const Path& path, const QString& key);
Path appendedIndex(const Path& path, qsizetype index);

GlintrowCodingError typeMismatch(const Path& path, const QString& expected, const QJsonValue& found);
GlintrowCodingError keyNotFound(const Path& path, const QString& key);
GlintrowCodingError valueNotFound(const Path& path, const QString& expected);
GlintrowCodingError dataCorrupted(const Path& path, const QString& description);
GlintrowCodingError invalidValue(const Path& path, double value);

// Parses message text: refuses text above the size cap and anything that is not JSON (nesting is bounded by the
// parser as well as by the decoders).
GlintrowResult<QJsonValue> parseJsonText(QByteArrayView text);
// Compact text of an object.
QByteArray jsonText(const QJsonObject& object);

// Readers of one value at `path`.
GlintrowResult<QJsonObject> readObject(const QJsonValue& value, const Path& path);
GlintrowResult<QJsonArray> readArray(const QJsonValue& value, const Path& path);
GlintrowResult<QString> readString(const QJsonValue& value, const Path& path);
GlintrowResult<bool> readBool(const QJsonValue& value, const Path& path);
// A whole number inside the signed 64-bit range; a fraction or a number outside it is refused, never converted.
GlintrowResult<qint64> readInt64(const QJsonValue& value, const Path& path);
GlintrowResult<double> readDouble(const QJsonValue& value, const Path& path);

// A required member: missing gives KeyNotFound, null gives ValueNotFound.
GlintrowResult<QJsonValue> member(const QJsonObject& object, const QString& key, const Path& path,
                                  const QString& expected);
// An optional member: missing or null give no value (an undefined QJsonValue).
inline bool hasMember(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    return !(v.isUndefined() || v.isNull());
}

// The element at `index` of an array read as a fixed sequence; an array that ends before it gives ValueNotFound.
GlintrowResult<QJsonValue> element(const QJsonArray& array, qsizetype index, const Path& path, const QString& expected);

// A finite number for encoding; otherwise the encoder's InvalidValue error.
GlintrowResult<QJsonValue> finiteNumber(double value, const Path& path);

// The envelope of the enumerations with payloads: {"<case>": {"_0": payload}}, or {"<case>": {}} for a case
// without one.
QJsonObject envelope(const QString& caseName, const QJsonValue& payload);
QJsonObject emptyEnvelope(const QString& caseName);

struct EnvelopeCase {
    int index;        // position of the case in `caseNames`
    QJsonObject body; // the object under the case's key
    Path path;        // path of the body
};
// Reads the envelope: only keys naming a case count; exactly one must be there, and its value must be an object.
GlintrowResult<EnvelopeCase> readEnvelope(const QJsonValue& value, const QStringList& caseNames, const Path& path);
// The payload of a case with one: the body's "_0", which must be there.
GlintrowResult<QJsonValue> payload(const EnvelopeCase& found, const QString& expected);

} // namespace glintrow::coding
