#include "src/format/Encoders.h"

#include "src/format/Codepage1252.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kivo::format {

namespace {

// Keyboard order: fixed forever, the gateway and every stored document depend on it.
constexpr char kAlphabet[] = "QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm0123456789+/";
static_assert(sizeof(kAlphabet) == 65);

constexpr char kHexDigits[] = "0123456789ABCDEF";

struct Tables
{
    std::array<std::int8_t, 256> sixBitIndex{}; // symbol → value, -1 when not a symbol
    std::array<std::int8_t, 256> hexValue{};    // digit → value, -1 when not a digit
    std::array<std::uint16_t, 256> hexPair{};   // byte → its two digits, first in the high byte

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

template <typename Char> inline int lookup(const std::array<std::int8_t, 256> &table, Char c)
{
    const auto u = static_cast<std::make_unsigned_t<Char>>(c);
    if constexpr (sizeof(Char) == 1)
        return table[u];
    else // branch-free: characters above 255 are never symbols or digits
        return table[u & 255] | -int(u > 255);
}

// UTF-8 bytes of the text after reducing it to the host code page, in one go: ASCII is
// copied through, other characters the code page has are UTF-8 encoded, the rest are "?".
QByteArray reducedUtf8(QStringView text)
{
    const char16_t *s = text.utf16();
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
template <typename Out> struct PassBuffer;

template <> struct PassBuffer<char>
{
    QByteArray data;
    explicit PassBuffer(qsizetype n)
        : data(n, Qt::Uninitialized)
    {
    }
    char *begin() { return data.data(); }
};

template <> struct PassBuffer<char16_t>
{
    QString data;
    explicit PassBuffer(qsizetype n)
        : data(n, Qt::Uninitialized)
    {
    }
    char16_t *begin() { return reinterpret_cast<char16_t *>(data.data()); }
};

// First pass: each byte becomes its two hexadecimal digits, and the digits' eight-bit codes
// are packed six bits at a time. Three bytes give six digits, 48 bits, eight symbols:
// symbols 0-1 come from the first byte alone, 3-4 from the second, 6-7 from the third, and
// 2 and 5 join the low digit of one byte to the high digit of the next. Tables hold each.
template <typename Out> struct FirstPassTable
{
    std::array<std::array<Out, 2>, 256> head{}, mid{}, tail{};
    std::array<Out, 256> join{}; // index: low nibble of one byte, high nibble of the next
    std::array<Out, 256> join2{};

    constexpr FirstPassTable()
    {
        for (int b = 0; b < 256; ++b) {
            const unsigned v = kTables.hexPair[b];
            head[b] = {Out(kAlphabet[v >> 10]), Out(kAlphabet[(v >> 4) & 63])};
            mid[b] = {Out(kAlphabet[(v >> 8) & 63]), Out(kAlphabet[(v >> 2) & 63])};
            tail[b] = {Out(kAlphabet[(v >> 6) & 63]), Out(kAlphabet[v & 63])};
            const unsigned lowDigit = static_cast<unsigned char>(kHexDigits[b >> 4]);
            const unsigned highDigit = static_cast<unsigned char>(kHexDigits[b & 15]);
            join[b] = Out(kAlphabet[((lowDigit & 15) << 2) | (highDigit >> 6)]);
            join2[b] = Out(kAlphabet[((lowDigit & 3) << 4) | (highDigit >> 4)]);
        }
    }
};

template <typename Out> constexpr FirstPassTable<Out> kFirstPass{};

constexpr qsizetype firstPassSize(qsizetype bytes)
{
    const qsizetype rest = bytes % 3;
    return bytes / 3 * 8 + (rest == 0 ? 0 : rest == 1 ? 3 : 6);
}

// The same eight UTF-16 symbols as two 64-bit words. Symbols 0-3 depend only on the first
// byte and the second byte's high nibble, symbols 4-7 only on the second byte's low nibble
// and the third byte, so a block costs two loads and two stores. Little-endian only.
struct WideFirstPassTable
{
    std::array<std::uint64_t, 4096> front{}; // index: first byte, second byte's high nibble
    std::array<std::uint64_t, 4096> back{};  // index: second byte's low nibble, third byte

    constexpr WideFirstPassTable()
    {
        const auto &t = kFirstPass<char16_t>;
        for (int b = 0; b < 256; ++b)
            for (int nibble = 0; nibble < 16; ++nibble) {
                front[(b << 4) | nibble] = std::uint64_t(t.head[b][0]) | (std::uint64_t(t.head[b][1]) << 16) |
                                           (std::uint64_t(t.join[((b & 15) << 4) | nibble]) << 32) |
                                           (std::uint64_t(t.mid[nibble << 4][0]) << 48);
                back[(nibble << 8) | b] = std::uint64_t(t.mid[nibble][1]) |
                                          (std::uint64_t(t.join2[(nibble << 4) | (b >> 4)]) << 16) |
                                          (std::uint64_t(t.tail[b][0]) << 32) |
                                          (std::uint64_t(t.tail[b][1]) << 48);
            }
    }
};
constexpr WideFirstPassTable kWideFirstPass{};

// One block of three bytes (values below 256) into eight symbols.
template <typename Out, typename Src> inline Out *packHexBlock(const Src *b, Out *p)
{
    const unsigned b0 = b[0], b1 = b[1], b2 = b[2];
    if constexpr (std::is_same_v<Out, char16_t> && std::endian::native == std::endian::little) {
        const std::uint64_t words[2] = {kWideFirstPass.front[(b0 << 4) | (b1 >> 4)],
                                        kWideFirstPass.back[((b1 & 15) << 8) | b2]};
        std::memcpy(p, words, sizeof words);
    } else {
        const auto &t = kFirstPass<Out>;
        p[0] = t.head[b0][0];
        p[1] = t.head[b0][1];
        p[2] = t.join[((b0 & 15) << 4) | (b1 >> 4)];
        p[3] = t.mid[b1][0];
        p[4] = t.mid[b1][1];
        p[5] = t.join2[((b1 & 15) << 4) | (b2 >> 4)];
        p[6] = t.tail[b2][0];
        p[7] = t.tail[b2][1];
    }
    return p + 8;
}

template <typename Out> Out *packHexBytes(const unsigned char *b, qsizetype n, Out *p)
{
    const qsizetype full = n / 3;
    for (qsizetype k = 0; k < full; ++k, b += 3)
        p = packHexBlock(b, p);
    const auto &hp = kTables.hexPair;
    if (n % 3 == 1) {
        const std::uint32_t v = hp[b[0]]; // 16 bits
        p[0] = Out(kAlphabet[(v >> 10) & 63]);
        p[1] = Out(kAlphabet[(v >> 4) & 63]);
        p[2] = Out(kAlphabet[(v << 2) & 63]);
        p += 3;
    } else if (n % 3 == 2) {
        const std::uint32_t v = (std::uint32_t(hp[b[0]]) << 16) | hp[b[1]]; // 32 bits
        p[0] = Out(kAlphabet[(v >> 26) & 63]);
        p[1] = Out(kAlphabet[(v >> 20) & 63]);
        p[2] = Out(kAlphabet[(v >> 14) & 63]);
        p[3] = Out(kAlphabet[(v >> 8) & 63]);
        p[4] = Out(kAlphabet[(v >> 2) & 63]);
        p[5] = Out(kAlphabet[(v << 4) & 63]);
        p += 6;
    }
    return p;
}

// The whole first pass on the text. ASCII runs are packed straight from the UTF-16 text;
// from the first other character on, the rest goes through the code page and UTF-8.
template <typename Out> auto sixBitFirstPass(const QString &text)
{
    const char16_t *s = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    PassBuffer<Out> buffer(firstPassSize(n));
    Out *p = buffer.begin();
    qsizetype i = 0;
    for (; i + 3 <= n && (s[i] | s[i + 1] | s[i + 2]) < 0x80; i += 3)
        p = packHexBlock(s + i, p);
    if (i < n) {
        const QByteArray rest = reducedUtf8(QStringView(text).mid(i));
        const qsizetype written = p - buffer.begin();
        buffer.data.resize(written + firstPassSize(rest.size()));
        p = packHexBytes(reinterpret_cast<const unsigned char *>(rest.constData()), rest.size(),
                         buffer.begin() + written);
    }
    return std::move(buffer.data);
}

// Later passes: the previous symbols' eight-bit codes packed six bits at a time.
template <typename Out> auto sixBitLaterPass(const QByteArray &symbols)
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

// Collects six-bit symbol values and hands out whole bytes, the leftover bits kept.
struct SymbolBits
{
    std::uint32_t acc = 0;
    int bits = 0;

    // True when a byte is complete; it is then in `byte`.
    bool push(int value, unsigned &byte)
    {
        acc = (acc << 6) | std::uint32_t(value);
        bits += 6;
        if (bits < 8)
            return false;
        bits -= 8;
        byte = acc >> bits;
        acc &= (1u << bits) - 1;
        return true;
    }
};

// One decoding pass: symbols back to eight-bit codes. Characters that are not symbols are
// skipped; leftover bits at the end are dropped. Runs of four symbols take a fast path.
template <typename Char> QByteArray sixBitDecodePass(const Char *s, qsizetype n)
{
    QByteArray out(n / 4 * 3 + 3, Qt::Uninitialized);
    auto *p = reinterpret_cast<unsigned char *>(out.data());
    const auto &t = kTables.sixBitIndex;
    SymbolBits reader;
    qsizetype i = 0;
    while (i < n) {
        if (reader.bits == 0 && i + 4 <= n) {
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
        unsigned byte = 0;
        if (v >= 0 && reader.push(v, byte))
            *p++ = static_cast<unsigned char>(byte);
    }
    out.truncate(reinterpret_cast<char *>(p) - out.constData());
    return out;
}

// Hexadecimal digits to bytes: half as many bytes as digits; conversion stops at the first
// pair that is not hexadecimal and the bytes after it stay zero.
template <typename Char> QByteArray hexToBytes(const Char *s, qsizetype n)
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

// Tables of the decoder's fast path, indexed by two ASCII characters at a time: a symbol
// pair gives its twelve bits, a digit pair its byte; -1 where either is not one.
struct PairTables
{
    std::array<std::int16_t, 128 * 128> symbolPair;
    std::array<std::int16_t, 256 * 256> digitPair;

    PairTables()
    {
        for (int c0 = 0; c0 < 128; ++c0)
            for (int c1 = 0; c1 < 128; ++c1) {
                const int a = kTables.sixBitIndex[c0], b = kTables.sixBitIndex[c1];
                symbolPair[(c0 << 7) | c1] = std::int16_t((a | b) < 0 ? -1 : (a << 6) | b);
            }
        for (int h0 = 0; h0 < 256; ++h0)
            for (int h1 = 0; h1 < 256; ++h1) {
                const int a = kTables.hexValue[h0], b = kTables.hexValue[h1];
                digitPair[(h0 << 8) | h1] = std::int16_t((a | b) < 0 ? -1 : (a << 4) | b);
            }
    }
};

const PairTables &pairTables()
{
    static const PairTables tables;
    return tables;
}

// Reads eight characters as four pair indices of PairTables::symbolPair; false unless all
// eight are ASCII.
template <typename Char> inline bool loadSymbolPairs(const Char *s, unsigned q[4])
{
    if constexpr (std::endian::native == std::endian::little && sizeof(Char) == 2) {
        std::uint64_t w[2];
        std::memcpy(w, s, sizeof w);
        if ((w[0] | w[1]) & 0xFF80FF80FF80FF80ull)
            return false;
        q[0] = unsigned((w[0] & 0x7F) << 7 | ((w[0] >> 16) & 0x7F));
        q[1] = unsigned(((w[0] >> 32) & 0x7F) << 7 | (w[0] >> 48));
        q[2] = unsigned((w[1] & 0x7F) << 7 | ((w[1] >> 16) & 0x7F));
        q[3] = unsigned(((w[1] >> 32) & 0x7F) << 7 | (w[1] >> 48));
        return true;
    } else if constexpr (std::endian::native == std::endian::little && sizeof(Char) == 1) {
        std::uint64_t w;
        std::memcpy(&w, s, sizeof w);
        if (w & 0x8080808080808080ull)
            return false;
        q[0] = unsigned((w & 0x7F) << 7 | ((w >> 8) & 0x7F));
        q[1] = unsigned(((w >> 16) & 0x7F) << 7 | ((w >> 24) & 0x7F));
        q[2] = unsigned(((w >> 32) & 0x7F) << 7 | ((w >> 40) & 0x7F));
        q[3] = unsigned(((w >> 48) & 0x7F) << 7 | (w >> 56));
        return true;
    } else {
        unsigned c[8];
        unsigned any = 0;
        for (int k = 0; k < 8; ++k) {
            c[k] = static_cast<std::make_unsigned_t<Char>>(s[k]);
            any |= c[k];
        }
        for (int k = 0; k < 4; ++k)
            q[k] = ((c[2 * k] & 0x7F) << 7) | (c[2 * k + 1] & 0x7F);
        return any < 128;
    }
}

// The last decoding pass fused with the hexadecimal reading: eight symbols give six digits
// give three bytes. Skipped characters are stepped over one at a time until the symbols
// line up with whole bytes again. A pair that is not hexadecimal is rare enough (damaged
// data) to hand the whole input to the plain two-step path, which knows the zero fill.
template <typename Char> QByteArray decodeLastPass(const Char *s, qsizetype n)
{
    QByteArray out(n / 8 * 3 + 3, Qt::Uninitialized);
    auto *p = reinterpret_cast<unsigned char *>(out.data());
    const auto &t = kTables.sixBitIndex;
    const auto &h = kTables.hexValue;
    const PairTables &pt = pairTables();
    SymbolBits reader;
    int pendingDigit = -1; // a first digit waiting for its pair
    qsizetype i = 0;
    auto plainPath = [s, n] {
        const QByteArray digits = sixBitDecodePass(s, n);
        return hexToBytes(digits.constData(), digits.size());
    };
    unsigned q[4];
    while (i < n) {
        if (reader.bits == 0 && pendingDigit < 0 && i + 8 <= n && loadSymbolPairs(s + i, q)) {
            const int q0 = pt.symbolPair[q[0]], q1 = pt.symbolPair[q[1]], q2 = pt.symbolPair[q[2]],
                      q3 = pt.symbolPair[q[3]];
            if ((q0 | q1 | q2 | q3) >= 0) {
                const std::uint64_t v = (std::uint64_t(q0) << 36) | (std::uint64_t(q1) << 24) |
                                        (std::uint64_t(q2) << 12) | std::uint64_t(q3);
                const int d0 = pt.digitPair[(v >> 32) & 0xFFFF], d1 = pt.digitPair[(v >> 16) & 0xFFFF],
                          d2 = pt.digitPair[v & 0xFFFF];
                if ((d0 | d1 | d2) < 0)
                    return plainPath();
                p[0] = static_cast<unsigned char>(d0);
                p[1] = static_cast<unsigned char>(d1);
                p[2] = static_cast<unsigned char>(d2);
                p += 3;
                i += 8;
                continue;
            }
        }
        const int v = lookup(t, s[i++]);
        unsigned code = 0;
        if (v < 0 || !reader.push(v, code))
            continue;
        const int digit = h[code];
        if (pendingDigit < 0) {
            if (digit < 0)
                return plainPath();
            pendingDigit = digit;
            continue;
        }
        if (digit < 0)
            return plainPath();
        *p++ = static_cast<unsigned char>((pendingDigit << 4) | digit);
        pendingDigit = -1;
    }
    out.truncate(reinterpret_cast<char *>(p) - out.constData());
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
        return sixBitFirstPass<char16_t>(text);
    QByteArray symbols = sixBitFirstPass<char>(text);
    for (int pass = 1; pass < level; ++pass)
        symbols = sixBitLaterPass<char>(symbols);
    return sixBitLaterPass<char16_t>(symbols);
}

QString decodeSixBit(const QString &text, int level)
{
    const char16_t *s = reinterpret_cast<const char16_t *>(text.utf16());
    if (level <= 0)
        return QString::fromUtf8(decodeLastPass(s, text.size()));
    QByteArray data = sixBitDecodePass(s, text.size());
    for (int pass = 1; pass < level; ++pass)
        data = sixBitDecodePass(data.constData(), data.size());
    return QString::fromUtf8(decodeLastPass(data.constData(), data.size()));
}

QByteArray decodeSixBitBytes(QByteArrayView symbols, int level)
{
    if (level <= 0)
        return decodeLastPass(symbols.data(), symbols.size());
    QByteArray data = sixBitDecodePass(symbols.data(), symbols.size());
    for (int pass = 1; pass < level; ++pass)
        data = sixBitDecodePass(data.constData(), data.size());
    return decodeLastPass(data.constData(), data.size());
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

} // namespace kivo::format
