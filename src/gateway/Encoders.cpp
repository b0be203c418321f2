#include "gateway/Encoders.h"

#include "util/Codepage1252.h"

#include <array>
#include <cstdint>

namespace kivo::gateway {

namespace {

// Keyboard order: fixed forever, the gateway and every stored document depend on it.
constexpr char kAlphabet[] = "QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm0123456789+/";
static_assert(sizeof(kAlphabet) == 65);

constexpr char kHexDigits[] = "0123456789ABCDEF";

struct Tables
{
    std::array<std::int8_t, 256> sixBitIndex{};  // symbol → value, -1 when not a symbol
    std::array<std::int8_t, 256> hexValue{};     // digit → value, -1 when not a digit
    std::array<std::uint16_t, 256> hexPair{};    // byte → its two digits, first in the high byte

    constexpr Tables()
    {
        for (auto &v : sixBitIndex)
            v = -1;
        for (int k = 0; k < 64; ++k)
            sixBitIndex[static_cast<unsigned char>(kAlphabet[k])] = std::int8_t(k);
        for (auto &v : hexValue)
            v = -1;
        for (int k = 0; k < 10; ++k)
            hexValue['0' + k] = std::int8_t(k);
        for (int k = 0; k < 6; ++k) {
            hexValue['A' + k] = std::int8_t(10 + k);
            hexValue['a' + k] = std::int8_t(10 + k);
        }
        for (int b = 0; b < 256; ++b)
            hexPair[b] = std::uint16_t((kHexDigits[b >> 4] << 8) | kHexDigits[b & 15]);
    }
};

constexpr Tables kTables;

template <typename Char>
inline int lookup(const std::array<std::int8_t, 256> &table, Char c)
{
    const auto u = static_cast<std::make_unsigned_t<Char>>(c);
    return u < 256 ? table[u] : -1;
}

// UTF-8 bytes of the text after reducing it to the host code page, in one go: ASCII is
// copied through, other characters the code page has are UTF-8 encoded, the rest are "?".
QByteArray reducedUtf8(const QString &text)
{
    const char16_t *s = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    QByteArray out(n, Qt::Uninitialized);
    auto *p = reinterpret_cast<unsigned char *>(out.data());
    qsizetype i = 0;
    for (; i < n && s[i] < 0x80; ++i)
        p[i] = static_cast<unsigned char>(s[i]);
    if (i == n)
        return out;
    // Non-ASCII found: room for the worst case (three bytes per remaining character).
    out.resize(i + (n - i) * 3);
    p = reinterpret_cast<unsigned char *>(out.data());
    qsizetype o = i;
    for (; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            p[o++] = static_cast<unsigned char>(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1]))
            ++i;
        if (unicodeToCodepage1252(c) < 0) {
            p[o++] = '?';
        } else if (c < 0x800) {
            p[o++] = static_cast<unsigned char>(0xC0 | (c >> 6));
            p[o++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            p[o++] = static_cast<unsigned char>(0xE0 | (c >> 12));
            p[o++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            p[o++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    out.truncate(o);
    return out;
}

// Output of one pass: bytes for a pass that feeds another one, UTF-16 for the last.
template <typename Out>
struct PassBuffer;

template <>
struct PassBuffer<char>
{
    QByteArray data;
    explicit PassBuffer(qsizetype n) : data(n, Qt::Uninitialized) {}
    char *begin() { return data.data(); }
};

template <>
struct PassBuffer<char16_t>
{
    QString data;
    explicit PassBuffer(qsizetype n) : data(n, Qt::Uninitialized) {}
    char16_t *begin() { return reinterpret_cast<char16_t *>(data.data()); }
};

// First pass: each byte becomes its two hexadecimal digits, and the digits' eight-bit codes
// are packed six bits at a time. Three bytes give six digits, 48 bits, eight symbols.
template <typename Out>
auto sixBitFirstPass(const QByteArray &bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    const qsizetype full = n / 3;
    const qsizetype rest = n % 3;
    PassBuffer<Out> buffer(full * 8 + (rest == 0 ? 0 : rest == 1 ? 3 : 6));
    Out *p = buffer.begin();
    const auto &hp = kTables.hexPair;
    for (qsizetype k = 0; k < full; ++k, b += 3) {
        const std::uint64_t v = (std::uint64_t(hp[b[0]]) << 32) | (std::uint64_t(hp[b[1]]) << 16) | hp[b[2]];
        p[0] = Out(kAlphabet[(v >> 42) & 63]);
        p[1] = Out(kAlphabet[(v >> 36) & 63]);
        p[2] = Out(kAlphabet[(v >> 30) & 63]);
        p[3] = Out(kAlphabet[(v >> 24) & 63]);
        p[4] = Out(kAlphabet[(v >> 18) & 63]);
        p[5] = Out(kAlphabet[(v >> 12) & 63]);
        p[6] = Out(kAlphabet[(v >> 6) & 63]);
        p[7] = Out(kAlphabet[v & 63]);
        p += 8;
    }
    if (rest == 1) {
        const std::uint32_t v = hp[b[0]]; // 16 bits
        p[0] = Out(kAlphabet[(v >> 10) & 63]);
        p[1] = Out(kAlphabet[(v >> 4) & 63]);
        p[2] = Out(kAlphabet[(v << 2) & 63]);
    } else if (rest == 2) {
        const std::uint32_t v = (std::uint32_t(hp[b[0]]) << 16) | hp[b[1]]; // 32 bits
        p[0] = Out(kAlphabet[(v >> 26) & 63]);
        p[1] = Out(kAlphabet[(v >> 20) & 63]);
        p[2] = Out(kAlphabet[(v >> 14) & 63]);
        p[3] = Out(kAlphabet[(v >> 8) & 63]);
        p[4] = Out(kAlphabet[(v >> 2) & 63]);
        p[5] = Out(kAlphabet[(v << 4) & 63]);
    }
    return std::move(buffer.data);
}

// Later passes: the previous symbols' eight-bit codes packed six bits at a time.
template <typename Out>
auto sixBitLaterPass(const QByteArray &symbols)
{
    const auto *b = reinterpret_cast<const unsigned char *>(symbols.constData());
    const qsizetype n = symbols.size();
    const qsizetype full = n / 3;
    const qsizetype rest = n % 3;
    PassBuffer<Out> buffer(full * 4 + (rest == 0 ? 0 : rest + 1));
    Out *p = buffer.begin();
    for (qsizetype k = 0; k < full; ++k, b += 3) {
        const std::uint32_t v = (std::uint32_t(b[0]) << 16) | (std::uint32_t(b[1]) << 8) | b[2];
        p[0] = Out(kAlphabet[v >> 18]);
        p[1] = Out(kAlphabet[(v >> 12) & 63]);
        p[2] = Out(kAlphabet[(v >> 6) & 63]);
        p[3] = Out(kAlphabet[v & 63]);
        p += 4;
    }
    if (rest == 1) {
        p[0] = Out(kAlphabet[b[0] >> 2]);
        p[1] = Out(kAlphabet[(b[0] << 4) & 63]);
    } else if (rest == 2) {
        const std::uint32_t v = (std::uint32_t(b[0]) << 8) | b[1];
        p[0] = Out(kAlphabet[v >> 10]);
        p[1] = Out(kAlphabet[(v >> 4) & 63]);
        p[2] = Out(kAlphabet[(v << 2) & 63]);
    }
    return std::move(buffer.data);
}

// One decoding pass: symbols back to eight-bit codes. Characters that are not symbols are
// skipped; leftover bits at the end are dropped. Runs of four symbols take a fast path.
template <typename Char>
QByteArray sixBitDecodePass(const Char *s, qsizetype n)
{
    QByteArray out(n / 4 * 3 + 3, Qt::Uninitialized);
    auto *p = reinterpret_cast<unsigned char *>(out.data());
    const auto &t = kTables.sixBitIndex;
    std::uint32_t acc = 0;
    int bits = 0;
    qsizetype i = 0;
    while (i < n) {
        if (bits == 0 && i + 4 <= n) {
            const int a = lookup(t, s[i]), b = lookup(t, s[i + 1]), c = lookup(t, s[i + 2]),
                      d = lookup(t, s[i + 3]);
            if ((a | b | c | d) >= 0) {
                const std::uint32_t v = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (c << 6) | d;
                p[0] = static_cast<unsigned char>(v >> 16);
                p[1] = static_cast<unsigned char>(v >> 8);
                p[2] = static_cast<unsigned char>(v);
                p += 3;
                i += 4;
                continue;
            }
        }
        const int v = lookup(t, s[i++]);
        if (v < 0)
            continue;
        acc = (acc << 6) | std::uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *p++ = static_cast<unsigned char>(acc >> bits);
            acc &= (1u << bits) - 1;
        }
    }
    out.truncate(reinterpret_cast<char *>(p) - out.constData());
    return out;
}

// Hexadecimal digits to bytes: half as many bytes as digits; conversion stops at the first
// pair that is not hexadecimal and the bytes after it stay zero.
template <typename Char>
QByteArray hexToBytes(const Char *s, qsizetype n)
{
    const qsizetype count = n / 2;
    QByteArray out(count, '\0');
    auto *p = reinterpret_cast<unsigned char *>(out.data());
    const auto &t = kTables.hexValue;
    for (qsizetype k = 0; k < count; ++k) {
        const int hi = lookup(t, s[2 * k]);
        const int lo = lookup(t, s[2 * k + 1]);
        if ((hi | lo) < 0)
            break;
        p[k] = static_cast<unsigned char>((hi << 4) | lo);
    }
    return out;
}

} // namespace

QLatin1String sixBitAlphabet()
{
    return QLatin1String(kAlphabet, 64);
}

QString textToHex(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QString out(bytes.size() * 2, Qt::Uninitialized);
    auto *p = reinterpret_cast<char16_t *>(out.data());
    for (const char c : bytes) {
        const std::uint16_t pair = kTables.hexPair[static_cast<unsigned char>(c)];
        *p++ = char16_t(pair >> 8);
        *p++ = char16_t(pair & 0xFF);
    }
    return out;
}

QString hexToText(const QString &hex)
{
    if (hex.size() < 2)
        return {};
    return QString::fromUtf8(hexToBytes(reinterpret_cast<const char16_t *>(hex.utf16()), hex.size()));
}

QString encodeBase64Passes(const QString &text, int level)
{
    if (level < 0)
        return text;
    QByteArray data = text.toUtf8();
    for (int pass = 0; pass <= level; ++pass)
        data = data.toBase64();
    return QString::fromLatin1(data);
}

QString decodeBase64Passes(const QString &text, int level)
{
    if (level < 0)
        return text;
    QByteArray data = text.toUtf8();
    for (int pass = 0; pass <= level; ++pass)
        data = QByteArray::fromBase64(data);
    return QString::fromUtf8(data);
}

QString encodeSixBit(const QString &text, int level)
{
    if (level <= 0)
        return sixBitFirstPass<char16_t>(reducedUtf8(text));
    QByteArray symbols = sixBitFirstPass<char>(reducedUtf8(text));
    for (int pass = 1; pass < level; ++pass)
        symbols = sixBitLaterPass<char>(symbols);
    return sixBitLaterPass<char16_t>(symbols);
}

QString decodeSixBit(const QString &text, int level)
{
    QByteArray data = sixBitDecodePass(reinterpret_cast<const char16_t *>(text.utf16()), text.size());
    for (int pass = 1; pass <= level; ++pass)
        data = sixBitDecodePass(data.constData(), data.size());
    if (data.size() < 2)
        return {};
    return QString::fromUtf8(hexToBytes(data.constData(), data.size()));
}

QString filterPlainText(const QString &text)
{
    QString out(text.size(), Qt::Uninitialized);
    auto *p = reinterpret_cast<char16_t *>(out.data());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 32 && u <= 126) || u == 10 || u == 13)
            *p++ = u;
    }
    out.truncate(p - reinterpret_cast<const char16_t *>(out.constData()));
    return out;
}

} // namespace kivo::gateway
