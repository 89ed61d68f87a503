#include "Platform/Paths/UrlText.h"

#include <gtest/gtest.h>

// The text made from a path is the one a URL made from it writes: report lines and stored keys compare them.
TEST(Urls, FileUrlTextIsTheUrlsOwnAbsoluteString)
{
    const QStringList paths = {
        "/",
        "/home/u/plain.txt",
        "/home/u/My Docs/",
        "/a/#1 ?x/100%/a;b=c@d/(x)[y]{z}",
        "/q/\"<>\\^`|'!$&*+,:~-._",
        QString::fromUtf8("/\xc3\xbc\xe2\x82\xac/\xf0\x9f\x93\x81 folder"),
        QString("/ctl") + QChar(0x01) + QChar(0x7f) + "/tab\tnew\nline",
    };
    for (const QString& path : paths) {
        EXPECT_EQ(fileUrlText(path).toStdString(),
                  QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toStdString());
        // Made from the text of the folder that holds it, the same text.
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), path.size() - 2);
        EXPECT_EQ(fileUrlText(fileUrlText(path.left(slash + 1)), path.mid(slash + 1)), fileUrlText(path)) << slash;
    }
}
