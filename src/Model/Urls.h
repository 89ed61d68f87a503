#pragma once

#include "Model/LocalPath.h"

#include <QString>
#include <QUrl>

#include <array>
#include <string_view>

// URL text helpers shared by storage, bookmarks and transfers.

// The URL's absolute string, percent-encoded ("file:///home/u/My%20Docs/"): the text stored keys are made of.
inline QString absoluteString(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

// The absolute string of a local path's file URL, as absoluteString(localFileUrl(path)) gives it
// ("file:///home/u/My%20Docs"), made without building a URL: a transfer writes two for every file. The path's bytes
// (pathBytes()) are what is encoded, so a name that is not UTF-8 keeps its bytes.
inline QString fileUrlText(const QString& localPath)
{
    // The bytes a URL's path keeps as they are; every other byte of the path is written as "%XX".
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        for (int b = 0; b < 128; ++b)
            plain[b] = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
        for (const char c : std::string_view("-._~/!$&'()*+,;=:@[]"))
            plain[static_cast<unsigned char>(c)] = true;
        return plain;
    }();
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = pathBytes(localPath);
    qsizetype length = 7;
    for (const char c : bytes)
        length += kPlain[static_cast<unsigned char>(c)] ? 1 : 3;
    QString out(length, Qt::Uninitialized);
    QChar* at = out.data();
    for (const char c : std::string_view("file://"))
        *at++ = QLatin1Char(c);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (kPlain[b]) {
            *at++ = QLatin1Char(c);
        } else {
            *at++ = QLatin1Char('%');
            *at++ = QLatin1Char(kHex[b >> 4]);
            *at++ = QLatin1Char(kHex[b & 0xF]);
        }
    }
    return out;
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
