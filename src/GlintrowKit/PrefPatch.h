#pragma once

#include "GlintrowKit/Coding.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <memory>
#include <optional>
#include <variant>

// One preference key with an optional value: the viewer sends lists of them to change the application's preferences,
// the application reports its preferences as a list of them. Two patches are equal when their ids are.
class PrefPatch {
public:
    // A preference value: the small tree a property list can hold.
    class Value {
    public:
        enum class Kind { String, Int, Bool, Double, Data, Date, Array, Dictionary, Null };
        using Array = QList<Value>;
        using Dictionary = QMap<QString, Value>;

        static Value string(QString text);
        static Value integer(qint64 number);
        static Value boolean(bool flag);
        static Value number(double number);
        static Value data(QByteArray bytes);
        // A date as seconds since 2001-01-01 00:00:00 UTC.
        static Value date(double secondsSinceReferenceDate);
        static Value array(Array elements);
        static Value dictionary(Dictionary entries);
        static Value null();

        Kind kind() const { return static_cast<Kind>(m_payload.index()); }
        // The payload of the matching kind; a default value for any other kind.
        QString toString() const;
        qint64 toInt() const;
        bool toBool() const;
        double toDouble() const;
        QByteArray toData() const;
        double toDate() const;
        Array toArray() const;
        Dictionary toDictionary() const;

        bool operator==(const Value& other) const;

        // A short text of the value: arrays and dictionaries show their first 10 elements on each level.
        QString preview() const;

        // The value of a stored preference, or none when it has no counterpart. Containers leave out elements
        // without one. Dates have none.
        static std::optional<Value> fromPropertyList(const QVariant& value);

        // {"<kind>": {"_0": payload}}, {"null": {}} for null. Non-finite numbers cannot be encoded.
        GlintrowResult<QJsonObject> toJson(const glintrow::coding::Path& path = {}) const;
        static GlintrowResult<Value> fromJson(const QJsonValue& value, const glintrow::coding::Path& path = {});
        // Reads the JSON text of one value (size and nesting bounded).
        static GlintrowResult<Value> decode(QByteArrayView text);

    private:
        friend class PrefPatch;
        struct DateStamp {
            double seconds;
            bool operator==(const DateStamp&) const = default;
        };
        // Indexes follow Kind. The containers are boxed so the type can hold itself; boxes are never changed.
        using Payload = std::variant<QString, qint64, bool, double, QByteArray, DateStamp, std::shared_ptr<const Array>,
                                     std::shared_ptr<const Dictionary>, std::monostate>;
        explicit Value(Payload payload) : m_payload(std::move(payload)) {}
        static GlintrowResult<Value> fromJson(const QJsonValue& value, const glintrow::coding::Path& path, int depth);

        Payload m_payload;
    };

    // A patch with a new random id.
    explicit PrefPatch(QString key, std::optional<Value> value = std::nullopt);

    QUuid id;
    QString key;
    std::optional<Value> value;

    bool operator==(const PrefPatch& other) const { return id == other.id; }

    // {"id": "<UUID in upper case>", "key": ..., "value": ...}; "value" only when there is one.
    GlintrowResult<QJsonObject> toJson(const glintrow::coding::Path& path = {}) const;
    static GlintrowResult<PrefPatch> fromJson(const QJsonValue& value, const glintrow::coding::Path& path = {});

    static GlintrowResult<QJsonValue> listToJson(const QList<PrefPatch>& patches, const glintrow::coding::Path& path);
    static GlintrowResult<QList<PrefPatch>> listFromJson(const QJsonValue& value, const glintrow::coding::Path& path);
};

inline size_t qHash(const PrefPatch& patch, size_t seed = 0)
{
    return qHash(patch.id, seed);
}
