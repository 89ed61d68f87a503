#include "Platform/Paths/LocalPath.h"
#include "Platform/Paths/UrlText.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace {

QString escaped(const char* before, std::initializer_list<unsigned char> bytes, const char* after = "")
{
    QString out = QString::fromUtf8(before);
    for (const unsigned char b : bytes)
        out.append(QChar(char16_t(0xDC00 + b)));
    return out + QString::fromUtf8(after);
}

struct Case {
    const char* what;
    QByteArray bytes;
    QString text;
    const char* url; // the file URL's encoded form
};

const QList<Case> cases = {
    {"ASCII", "/home/u/My Docs/a.txt", "/home/u/My Docs/a.txt", "file:///home/u/My%20Docs/a.txt"},
    {"UTF-8", "/home/u/caf\xc3\xa9/\xf0\x9f\x93\x81", QString::fromUtf8("/home/u/caf\xc3\xa9/\xf0\x9f\x93\x81"),
     "file:///home/u/caf%C3%A9/%F0%9F%93%81"},
    {"Latin-1", "/tmp/caf\xe9/x", escaped("/tmp/caf", {0xe9}, "/x"), "file:///tmp/caf%E9/x"},
    {"a lone 0xff", "\xff", escaped("", {0xff}), nullptr},
    {"bytes that spell an escaped code unit in UTF-8", "/a\xed\xb3\xa9", escaped("/a", {0xed, 0xb3, 0xa9}),
     "file:///a%ED%B3%A9"},
    {"an over-long slash", "/a\xc0\xaf", escaped("/a", {0xc0, 0xaf}), "file:///a%C0%AF"},
    {"a sequence cut off by a slash", "/\xe2\x82/\xe2\x82\xac", escaped("/", {0xe2, 0x82}, "/\xe2\x82\xac"),
     "file:///%E2%82/%E2%82%AC"},
    {"beyond U+10FFFF", "/\xf4\x90\x80\x80", escaped("/", {0xf4, 0x90, 0x80, 0x80}), "file:///%F4%90%80%80"},
};

} // namespace

// Every byte string has one text and comes back from it; file URLs carry the same bytes both ways.
TEST(LocalPath, BytesTextAndUrlsRoundTrip)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = pathFromBytes(c.bytes);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(pathBytes(text), c.bytes);
        if (!c.url)
            continue;
        const QUrl url = localFileUrl(text);
        EXPECT_EQ(url.toString(QUrl::FullyEncoded).toStdString(), c.url);
        EXPECT_EQ(localPath(url), text);
        // As stored data reads a URL back, and as another program's drag spells it.
        EXPECT_EQ(localPath(QUrl(QString::fromLatin1(c.url), QUrl::StrictMode)), text);
        QMimeData mime;
        mime.setData(QStringLiteral("text/uri-list"), QByteArray(c.url) + "\r\n");
        ASSERT_EQ(mime.urls().size(), 1);
        EXPECT_EQ(localPath(mime.urls().first()), text);
    }
}

// A valid UTF-8 path gives the URL it always gave: tiles and shelves stored before keep naming the same files.
TEST(LocalPath, UnicodePathsKeepTheUrlsQtGivesThem)
{
    const QStringList paths = {
        "/",
        "/home/u/My Docs/",
        "/a/#1 ?x/100%/a;b=c@d/(x)[y]{z}",
        QString::fromUtf8("/\xc3\xbc\xe2\x82\xac/x"),
        QString("/ctl") + QChar(0x01) + "/tab\tline",
    };
    for (const QString& path : paths) {
        const QUrl qt = QUrl::fromLocalFile(path);
        EXPECT_EQ(localFileUrl(path), qt) << path.toStdString();
        EXPECT_EQ(localFileUrl(path).toString(QUrl::FullyEncoded), qt.toString(QUrl::FullyEncoded));
        EXPECT_EQ(localPath(qt), path) << path.toStdString();
    }
    EXPECT_EQ(localPath(QUrl("https://example.org/a")), QString());
    EXPECT_EQ(localFileUrl("relative/a"), QUrl::fromLocalFile("relative/a"));
}
