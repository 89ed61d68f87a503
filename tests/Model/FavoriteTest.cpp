// The favourite, volume and not-coded records' coded forms.
#include "Model/Favorite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

TEST(Favorite, CodesItsFourKeysAndLeavesOutAMissingUrl)
{
    // The size is stored as an array of width and height, not as an object with named keys.
    const QJsonObject noUrl{{"id", "fav-1"}, {"type", 3}, {"size", QJsonArray{40.5, 20}}};
    const auto favorite = Favorite::fromJson(noUrl);
    ASSERT_TRUE(favorite);
    EXPECT_FALSE(favorite->url());
    EXPECT_EQ(favorite->size(), QSizeF(40.5, 20));
    // A missing url is left out again on writing, not stored as null.
    EXPECT_EQ(favorite->toJson(), noUrl);

    QJsonObject withUrl = noUrl;
    withUrl.insert("url", "file:///home/u/My%20Docs/");
    const auto linked = Favorite::fromJson(withUrl);
    ASSERT_TRUE(linked);
    // The JSON keeps the percent-encoded form, and only the local path shows the space.
    EXPECT_EQ(linked->url()->toLocalFile(), "/home/u/My Docs/");
    // The caller owns the returned mime data.
    std::unique_ptr<QMimeData> mime(linked->toMimeData());
    EXPECT_EQ(mime->formats(), QStringList{"application/octet-stream"});
    EXPECT_EQ(QJsonDocument::fromJson(mime->data("application/octet-stream")).object(), withUrl);

    for (const char* key : {"id", "type", "size"}) {
        QJsonObject missing = noUrl;
        missing.remove(key);
        EXPECT_FALSE(Favorite::fromJson(missing)) << key;
    }
    QJsonObject badSize = noUrl;
    // One number is not a size, so the whole record is refused.
    badSize.insert("size", QJsonArray{1});
    EXPECT_FALSE(Favorite::fromJson(badSize));
}

TEST(VolumeInfo, RequiresEveryKeyAndComparesByVolumeUuid)
{
    const VolumeInfo a{"V-1", "Backup", QUrl("file:///media/backup/"), "Disk", true, 2};
    const auto back = VolumeInfo::fromJson(a.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->volumeName, "Backup");
    EXPECT_EQ(back->usbPortNumber, 2);
    VolumeInfo renamed = a;
    renamed.volumeName = "Other";
    // Equality looks at the volume UUID alone. That is why the fields read back are checked one by
    // one above: comparing the records would not notice a lost name.
    EXPECT_EQ(a, renamed);
    for (const QString& key : a.toJson().keys()) {
        QJsonObject missing = a.toJson();
        missing.remove(key);
        EXPECT_FALSE(VolumeInfo::fromJson(missing)) << key.toStdString();
    }
    QJsonObject wide = a.toJson();
    // This is 2^32, one past the unsigned 32-bit range; cut to 32 bits it would turn into port 0.
    wide.insert("usbPortNumber", 4294967296.0);
    EXPECT_FALSE(VolumeInfo::fromJson(wide));
}

TEST(NotCoded, WritesNothingAndReadsNoValue)
{
    const NotCoded<int> held(7);
    QJsonObject out;
    held.encode(out, "cache");
    EXPECT_TRUE(out.isEmpty());
    // The key is ignored even when it holds a fitting number.
    EXPECT_FALSE(NotCoded<int>::decode(QJsonObject{{"cache", 7}}, "cache").value);
    EXPECT_EQ(held.value, 7);
}

} // namespace
