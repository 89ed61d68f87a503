#pragma once

#include "GlintrowKit/Coding.h"

#include <QHashFunctions>
#include <QRectF>
#include <QString>

// One window of the application as the viewer is told it. Equal when every field is; frames compare as standardised
// rectangles (non-negative width and height), exactly.
struct AppWindow {
    // Version of the record's layout: always 1 (written, never read).
    qint64 schemaVersion = 1;
    qint64 windowNumber = 0;
    QString title;
    QRectF frame;

    bool operator==(const AppWindow& other) const;

    GlintrowResult<QJsonObject> toJson(const glintrow::coding::Path& path = {}) const;
    static GlintrowResult<AppWindow> fromJson(const QJsonValue& value, const glintrow::coding::Path& path = {});
};

size_t qHash(const AppWindow& window, size_t seed = 0);

// The viewer's request to give a window a new frame.
struct WindowResizeRequest {
    WindowResizeRequest(qint64 number, QRectF newFrame) : windowNumber(number), frame(newFrame) {}

    // Version of the record's layout: always 1 (written, never read).
    qint64 schemaVersion = 1;
    qint64 windowNumber;
    QRectF frame;

    bool operator==(const WindowResizeRequest& other) const;

    GlintrowResult<QJsonObject> toJson(const glintrow::coding::Path& path = {}) const;
    static GlintrowResult<WindowResizeRequest> fromJson(const QJsonValue& value,
                                                        const glintrow::coding::Path& path = {});
};

size_t qHash(const WindowResizeRequest& request, size_t seed = 0);

namespace glintrow::coding {
// A frame as [[x, y], [width, height]]; non-finite numbers cannot be encoded.
GlintrowResult<QJsonValue> encodeFrame(const QRectF& frame, const Path& path);
GlintrowResult<QRectF> decodeFrame(const QJsonValue& value, const Path& path);
// Exact equality and a matching hash of standardised rectangles.
bool sameFrame(const QRectF& a, const QRectF& b);
size_t hashFrame(const QRectF& frame, size_t seed);
} // namespace glintrow::coding
