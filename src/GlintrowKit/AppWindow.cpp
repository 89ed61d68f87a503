/*
 * Converts windows and resize requests to and from JSON, and compares and hashes them. Both
 * records share the frame helpers: a frame travels as two nested pairs of numbers, and each level
 * adds its position to the path, so an error points at the exact number. Frames are written with
 * the width and height they hold, negative ones included, while equality and hashing first
 * standardise them. The hash functions must take in nothing that equality ignores, or equal
 * records would hash differently.
 */
#include "GlintrowKit/AppWindow.h"

using namespace glintrow::coding;

namespace glintrow::coding {

namespace {

// The first number is checked before the second, so when both are non-finite the error names
// "Index 0".
GlintrowResult<QJsonValue> pair(double a, double b, const Path& path)
{
    GLINTROW_TRY(first, finiteNumber(a, appendedIndex(path, 0)));
    GLINTROW_TRY(second, finiteNumber(b, appendedIndex(path, 1)));
    return QJsonValue(QJsonArray{first, second});
}

// Elements after the second are ignored, and an array with fewer fails with ValueNotFound: [3]
// fails at "Index 1" under the given path.
GlintrowResult<std::pair<double, double>> readPair(const QJsonValue& value, const Path& path)
{
    GLINTROW_TRY(array, readArray(value, path));
    GLINTROW_TRY(firstValue, element(array, 0, path, QStringLiteral("Double")));
    GLINTROW_TRY(first, readDouble(firstValue, appendedIndex(path, 0)));
    GLINTROW_TRY(secondValue, element(array, 1, path, QStringLiteral("Double")));
    GLINTROW_TRY(second, readDouble(secondValue, appendedIndex(path, 1)));
    return std::pair{first, second};
}

} // namespace

// An infinite width in a frame at path "frame" fails at "frame.Index 1.Index 0": the size is the
// second pair and the width its first number.
GlintrowResult<QJsonValue> encodeFrame(const QRectF& frame, const Path& path)
{
    GLINTROW_TRY(origin, pair(frame.x(), frame.y(), appendedIndex(path, 0)));
    GLINTROW_TRY(size, pair(frame.width(), frame.height(), appendedIndex(path, 1)));
    return QJsonValue(QJsonArray{origin, size});
}

GlintrowResult<QRectF> decodeFrame(const QJsonValue& value, const Path& path)
{
    GLINTROW_TRY(array, readArray(value, path));
    GLINTROW_TRY(originValue, element(array, 0, path, QStringLiteral("CGPoint")));
    GLINTROW_TRY(origin, readPair(originValue, appendedIndex(path, 0)));
    GLINTROW_TRY(sizeValue, element(array, 1, path, QStringLiteral("CGSize")));
    GLINTROW_TRY(size, readPair(sizeValue, appendedIndex(path, 1)));
    return QRectF(origin.first, origin.second, size.first, size.second);
}

bool sameFrame(const QRectF& a, const QRectF& b)
{
    // QRectF's own == compares fuzzily, which no hash can follow.
    const QRectF na = a.normalized();
    // A frame at x 10 with width -10 covers 0 to 10, so normalized() makes it x 0 with width 10,
    // and it equals a frame stored that way.
    const QRectF nb = b.normalized();
    return na.x() == nb.x() && na.y() == nb.y() && na.width() == nb.width() && na.height() == nb.height();
}

// Standardises just as sameFrame does, so frames that it finds equal hash alike; a change to one
// must be made in the other.
size_t hashFrame(const QRectF& frame, size_t seed)
{
    const QRectF n = frame.normalized();
    // + 0.0 turns -0.0 into 0.0, which compares equal to it.
    return qHashMulti(seed, n.x() + 0.0, n.y() + 0.0, n.width() + 0.0, n.height() + 0.0);
}

} // namespace glintrow::coding

bool AppWindow::operator==(const AppWindow& other) const
{
    return schemaVersion == other.schemaVersion && windowNumber == other.windowNumber && title == other.title
           && sameFrame(frame, other.frame);
}

// Encoding can fail only through the frame, so that is encoded before the object is built.
GlintrowResult<QJsonObject> AppWindow::toJson(const Path& path) const
{
    GLINTROW_TRY(frameJson, encodeFrame(frame, appended(path, QStringLiteral("frame"))));
    QJsonObject o;
    o.insert(QStringLiteral("schemaVersion"), QJsonValue(schemaVersion));
    o.insert(QStringLiteral("windowNumber"), QJsonValue(windowNumber));
    o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("frame"), frameJson);
    return o;
}

GlintrowResult<AppWindow> AppWindow::fromJson(const QJsonValue& value, const Path& path)
{
    GLINTROW_TRY(o, readObject(value, path));
    AppWindow window;
    // "schemaVersion" is not read: this layout is version 1.
    GLINTROW_TRY(numberValue, member(o, QStringLiteral("windowNumber"), path, QStringLiteral("Int64")));
    GLINTROW_TRY(number, readInt64(numberValue, appended(path, QStringLiteral("windowNumber"))));
    GLINTROW_TRY(titleValue, member(o, QStringLiteral("title"), path, QStringLiteral("String")));
    GLINTROW_TRY(title, readString(titleValue, appended(path, QStringLiteral("title"))));
    GLINTROW_TRY(frameValue, member(o, QStringLiteral("frame"), path, QStringLiteral("CGRect")));
    GLINTROW_TRY(frame, decodeFrame(frameValue, appended(path, QStringLiteral("frame"))));
    window.windowNumber = number;
    window.title = title;
    window.frame = frame;
    return window;
}

size_t qHash(const AppWindow& window, size_t seed)
{
    // The hash of the other fields seeds that of the frame, so all four compared fields count.
    return hashFrame(window.frame, qHashMulti(seed, window.schemaVersion, window.windowNumber, window.title));
}

bool WindowResizeRequest::operator==(const WindowResizeRequest& other) const
{
    return schemaVersion == other.schemaVersion && windowNumber == other.windowNumber && sameFrame(frame, other.frame);
}

GlintrowResult<QJsonObject> WindowResizeRequest::toJson(const Path& path) const
{
    GLINTROW_TRY(frameJson, encodeFrame(frame, appended(path, QStringLiteral("frame"))));
    QJsonObject o;
    o.insert(QStringLiteral("schemaVersion"), QJsonValue(schemaVersion));
    o.insert(QStringLiteral("windowNumber"), QJsonValue(windowNumber));
    o.insert(QStringLiteral("frame"), frameJson);
    return o;
}

GlintrowResult<WindowResizeRequest> WindowResizeRequest::fromJson(const QJsonValue& value, const Path& path)
{
    GLINTROW_TRY(o, readObject(value, path));
    // "schemaVersion" is not read: this layout is version 1.
    GLINTROW_TRY(numberValue, member(o, QStringLiteral("windowNumber"), path, QStringLiteral("Int64")));
    GLINTROW_TRY(number, readInt64(numberValue, appended(path, QStringLiteral("windowNumber"))));
    GLINTROW_TRY(frameValue, member(o, QStringLiteral("frame"), path, QStringLiteral("CGRect")));
    GLINTROW_TRY(frame, decodeFrame(frameValue, appended(path, QStringLiteral("frame"))));
    // WindowResizeRequest has no default constructor, so it is built once both values are read;
    // schemaVersion keeps its default of 1.
    return WindowResizeRequest(number, frame);
}

size_t qHash(const WindowResizeRequest& request, size_t seed)
{
    return hashFrame(request.frame, qHashMulti(seed, request.schemaVersion, request.windowNumber));
}
