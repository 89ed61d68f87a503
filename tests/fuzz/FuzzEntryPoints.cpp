/*
 * Feeds raw bytes to a decoder and checks what comes out by a round trip. The two message entry
 * points share one template, while the pref value has its own check. Input a decoder rejects still
 * passes, provided the error has a description.
 */
#include "FuzzEntryPoints.h"

#include "GlintrowKit/GlintrowClientMessage.h"
#include "GlintrowKit/GlintrowServerMessage.h"
#include "GlintrowKit/PrefPatch.h"

namespace {

// Borrows the bytes without copying, so the view must not outlive data.
QByteArrayView view(const uint8_t* data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Decode, encode, decode again: both encodings must agree.
template <typename Message>
bool roundTrips(const uint8_t* data, size_t size)
{
    const auto decoded = Message::decode(view(data, size));
    if (!decoded.ok())
        return !decoded.error().description.isEmpty();
    const auto text = decoded->encode();
    if (!text.ok())
        return false;
    // The first encoding is the reference, not the input, which may spell the same message
    // differently.
    const auto again = Message::decode(*text);
    if (!again.ok() || again->kind() != decoded->kind())
        return false;
    const auto secondText = again->encode();
    return secondText.ok() && *secondText == *text;
}

} // namespace

bool fuzzServerMessage(const uint8_t* data, size_t size)
{
    return roundTrips<GlintrowServerMessage>(data, size);
}

bool fuzzClientMessage(const uint8_t* data, size_t size)
{
    return roundTrips<GlintrowClientMessage>(data, size);
}

bool fuzzPrefValue(const uint8_t* data, size_t size)
{
    const auto decoded = PrefPatch::Value::decode(view(data, size));
    if (!decoded.ok())
        return !decoded.error().description.isEmpty();
    const QString preview = decoded->preview();
    // Only a String may have a null preview; an empty but non-null one passes for every kind.
    if (preview.isNull() && decoded->kind() != PrefPatch::Value::Kind::String)
        return false;
    const auto json = decoded->toJson();
    if (!json.ok())
        return false;
    const auto again = PrefPatch::Value::decode(glintrow::coding::jsonText(*json));
    return again.ok() && *again == *decoded && again->preview() == preview;
}
