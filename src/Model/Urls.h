#pragma once

#include "Model/LocalPath.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <array>
#include <string_view>

// URL text helpers shared by storage, bookmarks and transfers.

// The URL's absolute string, percent-encoded ("file:///home/u/My%20Docs/"): the text stored keys are made of.
inline QString absoluteString(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

namespace UrlText {

// `prefix` as it stands followed by `path` percent-encoded as a file URL's path encodes it: the bytes of the path
// (pathBytes()) that a URL's path keeps stay, every other byte is written as "%XX".
inline QString withEncodedPath(QStringView prefix, const QString& path)
{
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        for (int b = 0; b < 128; ++b)
            plain[b] = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
        for (const char c : std::string_view("-._~/!$&'()*+,;=:@[]"))
            plain[static_cast<unsigned char>(c)] = true;
        return plain;
    }();
    static constexpr char kHex[] = "0123456789ABCDEF";
    // A path of ASCII characters is its own bytes: encoded straight from its text (a transfer writes many).
    const QStringView text(path);
    qsizetype length = prefix.size();
    bool ascii = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            ascii = false;
            break;
        }
        length += kPlain[u] ? 1 : 3;
    }
    const QByteArray bytes = ascii ? QByteArray() : pathBytes(path);
    if (!ascii) {
        length = prefix.size();
        for (const char c : bytes)
            length += kPlain[static_cast<unsigned char>(c)] ? 1 : 3;
    }
    QString out(length, Qt::Uninitialized);
    QChar* at = std::copy(prefix.begin(), prefix.end(), out.data());
    const auto put = [&at](unsigned char b) {
        if (kPlain[b]) {
            *at++ = QLatin1Char(static_cast<char>(b));
        } else {
            *at++ = QLatin1Char('%');
            *at++ = QLatin1Char(kHex[b >> 4]);
            *at++ = QLatin1Char(kHex[b & 0xF]);
        }
    };
    if (ascii) {
        for (const QChar c : text)
            put(static_cast<unsigned char>(c.unicode()));
    } else {
        for (const char c : bytes)
            put(static_cast<unsigned char>(c));
    }
    return out;
}

} // namespace UrlText

// The absolute string of a local path's file URL, as absoluteString(localFileUrl(path)) gives it
// ("file:///home/u/My%20Docs"), made without building a URL: a transfer writes two for every file. The path's bytes
// (pathBytes()) are what is encoded, so a name that is not UTF-8 keeps its bytes.
inline QString fileUrlText(const QString& localPath)
{
    return UrlText::withEncodedPath(u"file://", localPath);
}

// fileUrlText(folder + relativePath), given `folderText` = fileUrlText(folder) of a folder path ending in "/": the
// items of one folder share its text, encoded once.
inline QString fileUrlText(const QString& folderText, const QString& relativePath)
{
    return UrlText::withEncodedPath(folderText, relativePath);
}

// A folder's URL: the local path with a trailing "/" (as folder URLs are everywhere in the program).
inline QUrl folderUrl(const QString& localPath)
{
    QString path = localPath;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return localFileUrl(path);
}

// The URL with a trailing "/" on its path (unchanged when it has one).
inline QUrl withTrailingSlash(const QUrl& url)
{
    if (url.path().endsWith(QLatin1Char('/')))
        return url;
    QUrl out = url;
    out.setPath(url.path() + QLatin1Char('/'));
    return out;
}

// The parent folder's URL (ends with "/"): the URL with its last path component removed.
inline QUrl parentFolderUrl(const QUrl& url)
{
    QString path = url.path(QUrl::FullyEncoded);
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const auto slash = path.lastIndexOf(QLatin1Char('/'));
    path = slash < 0 ? QStringLiteral("/") : path.left(slash + 1);
    QUrl parent = url;
    parent.setPath(path, QUrl::TolerantMode);
    return parent;
}
