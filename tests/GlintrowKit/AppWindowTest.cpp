/*
 * Checks that windows, resize requests and environments behave as values: equality and qHash
 * agree, so a QSet keeps one of each. Frames are compared by the rectangle they cover, whichever
 * corner they are given from. A separate test decodes a frame from JSON.
 */
#include "GlintrowKit/AppWindow.h"
#include "GlintrowKit/AppEnvironment.h"
#include "GlintrowKit/Appearance.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// The window number is fixed at 7, so two windows built here differ at most by title and frame.
AppWindow window(QString title, QRectF frame)
{
    AppWindow w;
    w.windowNumber = 7;
    w.title = std::move(title);
    w.frame = frame;
    return w;
}

} // namespace

TEST(AppWindow, EqualityAndHashFollowTheStandardisedFrame)
{
    const AppWindow a = window(QStringLiteral("A"), QRectF(10, 20, 300, 200));
    // The same rectangle given from its other corner.
    const AppWindow flipped = window(QStringLiteral("A"), QRectF(310, 220, -300, -200));
    EXPECT_EQ(a, flipped);
    EXPECT_EQ(qHash(a), qHash(flipped));
    EXPECT_NE(a, window(QStringLiteral("B"), QRectF(10, 20, 300, 200)));
    // Exact, unlike QRectF's fuzzy ==, so the hash can follow it.
    EXPECT_NE(a, window(QStringLiteral("A"), QRectF(10, 20, 300.0000000001, 200)));
    // 0.0 and -0.0 compare equal though their bits differ, so the hash has to treat them alike or
    // a QSet could hold both.
    EXPECT_EQ(window(QStringLiteral("A"), QRectF(0.0, 0, 1, 1)), window(QStringLiteral("A"), QRectF(-0.0, 0, 1, 1)));
    EXPECT_EQ(qHash(window(QStringLiteral("A"), QRectF(0.0, 0, 1, 1))),
              qHash(window(QStringLiteral("A"), QRectF(-0.0, 0, 1, 1))));
    EXPECT_EQ(QSet<AppWindow>({a, flipped}).size(), 1);

    const WindowResizeRequest request(3, QRectF(0, 0, 10, 10));
    EXPECT_EQ(request.schemaVersion, 1);
    // The corner at (10,10) with size -10 by -10 covers the same area as (0,0) with 10 by 10.
    EXPECT_EQ(request, WindowResizeRequest(3, QRectF(10, 10, -10, -10)));
    EXPECT_EQ(qHash(request), qHash(WindowResizeRequest(3, QRectF(10, 10, -10, -10))));
    EXPECT_NE(request, WindowResizeRequest(4, QRectF(0, 0, 10, 10)));
}

TEST(AppWindow, FrameDecodesFromOriginAndSizeArrays)
{
    const auto decoded = glintrow::coding::decodeFrame(QJsonArray{QJsonArray{10, 20}, QJsonArray{300, 200}}, {});
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->x(), 10);
    EXPECT_EQ(decoded->y(), 20);
    EXPECT_EQ(decoded->width(), 300);
    EXPECT_EQ(decoded->height(), 200);
}

TEST(AppEnvironment, EqualityAndHashCoverEveryField)
{
    const AppEnvironment a{1, QStringLiteral("en"), std::nullopt};
    EXPECT_EQ(a, (AppEnvironment{1, QStringLiteral("en"), std::nullopt}));
    EXPECT_EQ(qHash(a), qHash(AppEnvironment{1, QStringLiteral("en"), std::nullopt}));
    // The same text in the other optional field must not compare equal, and below an empty string
    // differs from a missing one.
    EXPECT_NE(a, (AppEnvironment{1, std::nullopt, QStringLiteral("en")}));
    EXPECT_NE(a, (AppEnvironment{1, QStringLiteral("en"), QStringLiteral("")}));
    EXPECT_EQ(QSet<Appearance>({Appearance::light, Appearance::dark, Appearance::dark}).size(), 2);
}
