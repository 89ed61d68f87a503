#pragma once

#include "Platform/Paths/LocalPath.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <array>
#include <string_view>
#include <type_traits>
#include <utility>

// File URLs and their text, made from and read into local paths byte for byte; shared by storage, bookmarks and
// transfers.

// The file URL of an absolute local path, its path being the percent-encoded bytes ("file:///tmp/caf%E9/"). A path
// that is valid UTF-8 gives the URL QUrl::fromLocalFile() gives. A path that is not absolute is left to
// QUrl::fromLocalFile().
QUrl localFileUrl(const QString& path);
// The local path a file URL names, read from its percent-encoded bytes (so a URL from another program that spells a
// byte as "%E9" names that byte); empty for a URL that is not a local file.
QString localPath(const QUrl& url);

// The URL's absolute string, percent-encoded ("file:///home/u/My%20Docs/"): the text stored keys are made of.
inline QString absoluteString(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

namespace UrlText {

// `prefix` as it stands followed by `path` percent-encoded as a file URL's path encodes it: the bytes of the path
// (pathBytes()) that a URL's path keeps stay, every other byte is written as "%XX". Measured first, then written into
// room of exactly that size.
class EncodedPath {
public:
    EncodedPath(QStringView prefix, QStringView path) : m_prefix(prefix), m_path(path)
    {
        // A path of ASCII characters is its own bytes: encoded straight from its text (a transfer writes many).
        m_length = prefix.size();
        for (const QChar c : path) {
            const char16_t u = c.unicode();
            if (u >= 0x80) {
                m_ascii = false;
                break;
            }
            m_length += kPlain[u] ? 1 : 3;
        }
        if (!m_ascii) {
            m_bytes = pathBytes(path.toString());
            m_length = prefix.size();
            for (const char c : std::as_const(m_bytes))
                m_length += kPlain[static_cast<unsigned char>(c)] ? 1 : 3;
        }
    }

    qsizetype length() const { return m_length; }

    // Writes the `length()` units of the text at `at`: as QChar, or as char (the text is ASCII when `prefix` is).
    template <typename Unit>
    void write(Unit* at) const
    {
        const auto unit = [](char c) {
            if constexpr (std::is_same_v<Unit, QChar>)
                return QChar(QLatin1Char(c));
            else
                return c;
        };
        if constexpr (std::is_same_v<Unit, QChar>)
            at = std::copy(m_prefix.begin(), m_prefix.end(), at);
        else
            for (const QChar c : m_prefix)
                *at++ = static_cast<char>(c.unicode());
        const auto put = [&](unsigned char b) {
            if (kPlain[b]) {
                *at++ = unit(static_cast<char>(b));
            } else {
                *at++ = unit('%');
                *at++ = unit(kHex[b >> 4]);
                *at++ = unit(kHex[b & 0xF]);
            }
        };
        if (m_ascii) {
            for (const QChar c : m_path)
                put(static_cast<unsigned char>(c.unicode()));
        } else {
            for (const char c : m_bytes)
                put(static_cast<unsigned char>(c));
        }
    }

private:
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        for (int b = 0; b < 128; ++b)
            plain[b] = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
        for (const char c : std::string_view("-._~/!$&'()*+,;=:@[]"))
            plain[static_cast<unsigned char>(c)] = true;
        return plain;
    }();
    static constexpr char kHex[] = "0123456789ABCDEF";

    QStringView m_prefix;
    QStringView m_path;
    qsizetype m_length = 0;
    bool m_ascii = true;
    QByteArray m_bytes; // the path's bytes, when it is not ASCII
};

inline QString withEncodedPath(QStringView prefix, QStringView path)
{
    const EncodedPath encoded(prefix, path);
    QString out(encoded.length(), Qt::Uninitialized);
    encoded.write(out.data());
    return out;
}

// As withEncodedPath(), written over `out` (a QString, or a QByteArray when `prefix` is ASCII), whose room serves the
// next text too: for texts made only to be read at once, one after another.
template <typename Text>
inline void writeEncodedPath(Text& out, QStringView prefix, QStringView path)
{
    const EncodedPath encoded(prefix, path);
    out.resize(encoded.length());
    encoded.write(out.data());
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
