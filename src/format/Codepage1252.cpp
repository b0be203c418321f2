/*
 * Converts between UTF-16 text and Windows-1252 bytes. Values below 0x80 and from 0xA0 to 0xFF map
 * to themselves; only 0x80 to 0x9F go through kHigh, indexed by the byte minus 0x80. The string
 * functions apply these per character.
 */
#include "src/format/Codepage1252.h"

#include <array>

namespace kivo::format {

namespace {

// 0x80..0x9F are the only bytes that differ from Latin-1.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

char16_t codepage1252ToUnicode(unsigned char b)
{
    // Byte 0x8A reads kHigh[10]; byte 0xE9 stays U+00E9.
    return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
}

int unicodeToCodepage1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // A linear search of the 32 entries: a character found at index 5 gives byte 0x85.
    for (int i = 0; i < int(kHigh.size()); ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

QByteArray toCodepage1252(QStringView text)
{
    // Each UTF-16 unit yields at most one byte, so the buffer is never too small; truncate drops
    // what surrogate pairs left unused.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *p = out.data();
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            *p++ = char(c);
            continue;
        }
        // The low surrogate is skipped while c stays the high surrogate, which has no byte, so
        // "a", a pair and "é" give 'a', '?', 0xE9.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1]))
            ++i;
        const int b = unicodeToCodepage1252(c);
        *p++ = b < 0 ? '?' : char(b);
    }
    out.truncate(p - out.constData());
    return out;
}

QString fromCodepage1252(QByteArrayView bytes)
{
    // Exactly one character per byte, so the sizes match.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *p = reinterpret_cast<char16_t *>(out.data());
    for (const char b : bytes)
        *p++ = codepage1252ToUnicode(static_cast<unsigned char>(b));
    return out;
}

QString reduceToCodepage1252(QStringView text)
{
    return fromCodepage1252(toCodepage1252(text));
}

QStringList charactersOutsideCodepage1252(QStringView text)
{
    QStringList outside;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            continue;
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate();
        const QString character = text.mid(i, pair ? 2 : 1).toString();
        if (pair)
            ++i;
        // A surrogate pair always counts as outside; contains keeps a repeated character to one
        // entry.
        if ((pair || unicodeToCodepage1252(c) < 0) && !outside.contains(character))
            outside << character;
    }
    return outside;
}

} // namespace kivo::format
