/*
 * Looks up values of the program's bundle by key: the identity must match exactly, the versions
 * only in shape, so a new number does not break the test.
 */
#include "Platform/MainBundle.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(MainBundle, CarriesTheProgramsIdentityAndVersion)
{
    EXPECT_EQ(bundleInfoValue(QStringLiteral("CFBundleIdentifier")), QStringLiteral("com.hollowreed.Quillmarsh"));
    EXPECT_EQ(bundleInfoValue(QStringLiteral("CFBundleName")), QStringLiteral("Quillmarsh"));
    // Exactly two numbers: 1.2 matches, 1.2.3 does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+$"))
                    .match(bundleInfoValue(QStringLiteral("CFBundleShortVersionString")))
                    .hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+$"))
                    .match(bundleInfoValue(QStringLiteral("CFBundleVersion")))
                    .hasMatch());
    EXPECT_EQ(bundleInfoValue(QStringLiteral("NoSuchKey")), kBundleInfoMissing);
}

} // namespace
