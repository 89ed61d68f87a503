#include "Platform/Paths/LocalPath.h"

#include <algorithm>

#include <sys/stat.h>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at `at` (1 to 4) with its code point, or 0 when the byte there starts no
// valid sequence (a stray continuation byte, a cut-off sequence, an over-long form, a surrogate, beyond U+10FFFF).
int validSequence(const unsigned char* at, const unsigned char* end, char32_t* codePoint)
{
    const unsigned char lead = *at;
    int length = 0;
    char32_t value = 0;
    char32_t lowest = 0;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, lowest = 0x10000;
    } else {
        return 0;
    }
    if (end - at < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((at[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (at[i] & 0x3F);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

bool isEscapedByte(char16_t unit)
{
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF;
}

void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

namespace {
bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
} // namespace

void appendPathFromBytes(QString& text, QByteArrayView bytes)
{
    if (isAscii(bytes))
        text.append(QLatin1StringView(bytes.data(), bytes.size()));
    else
        text.append(pathFromBytes(bytes));
}

QString pathFromBytes(QByteArrayView bytes)
{
    // Most paths are ASCII, which is its own text.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), bytes.size());
    // Nearly every name is UTF-8: Qt's decoder then gives the same text, without a replacement character (unless the
    // name holds one, which the careful way below keeps too). A leading byte-order mark is left to that way as well.
    if (!bytes.startsWith("\xef\xbb\xbf")) {
        QString text = QString::fromUtf8(bytes);
        if (!text.contains(QChar::ReplacementCharacter))
            return text;
    }
    QString out;
    out.reserve(bytes.size());
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = at + bytes.size();
    while (at < end) {
        char32_t c = 0;
        const int length = validSequence(at, end, &c);
        if (length == 0) {
            out.append(QChar(char16_t(kEscapeBase + *at)));
            ++at;
            continue;
        }
        if (c < 0x10000) {
            out.append(QChar(char16_t(c)));
        } else {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        }
        at += length;
    }
    return out;
}

QByteArray pathBytes(const QString& path)
{
    // Without surrogates (no escaped byte, nothing outside the basic plane) the text is plain UTF-8.
    if (std::none_of(path.cbegin(), path.cend(), [](QChar c) { return c.isSurrogate(); }))
        return path.toUtf8();
    QByteArray out;
    out.reserve(path.size());
    const qsizetype size = path.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = path.at(i).unicode();
        if (unit < 0x80) {
            out.append(char(unit));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, path.at(i + 1).unicode()));
            ++i;
        } else if (isEscapedByte(unit)) {
            out.append(char(unit - kEscapeBase));
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(out, QChar::ReplacementCharacter); // a lone surrogate no file name gives
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

bool pathExists(const QString& path, bool* isFolder)
{
    struct stat info {};
    if (::stat(pathBytes(path).constData(), &info) != 0)
        return false;
    if (isFolder)
        *isFolder = S_ISDIR(info.st_mode);
    return true;
}
