/*
 * Checks that local file URLs become percent-encoded strings.
 */
#include "Platform/Linux/DBusFileManagerRevealer.h"

#include <gtest/gtest.h>

TEST(DBusFileManagerRevealer, HandsTheFileManagerFullyEncodedUris)
{
    // Left bare, # and ? would begin a fragment and a query; ü becomes its UTF-8 bytes C3 BC, and
    // the folder keeps its final slash.
    const QStringList uris = DBusFileManagerRevealer::encodedUris(
        {QUrl::fromLocalFile(QStringLiteral("/home/u/My Docs/a#b?.txt")),
         QUrl::fromLocalFile(QString::fromUtf8("/home/u/Fotos/Gr\u00FC\u00DFe/"))});
    EXPECT_EQ(uris, (QStringList{QStringLiteral("file:///home/u/My%20Docs/a%23b%3F.txt"),
                                 QStringLiteral("file:///home/u/Fotos/Gr%C3%BC%C3%9Fe/")}));
}
