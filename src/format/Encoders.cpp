#include "src/format/Encoders.h"

#include "src/format/Codepage1252.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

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

// The same eight symbols as two words of four: symbols 0-3 depend only on the first byte
// and the second byte's high nibble, symbols 4-7 only on the second byte's low nibble and
// the third byte, so a block costs two loads and two stores. Little-endian only.
template <typename Out, typename Word> struct WideFirstPassTable
{
    static_assert(sizeof(Word) == 4 * sizeof(Out));
    std::array<Word, 4096> front{}; // index: first byte, second byte's high nibble
    std::array<Word, 4096> back{};  // index: second byte's low nibble, third byte

    constexpr WideFirstPassTable()
    {
        const auto &t = kFirstPass<Out>;
        constexpr int bits = 8 * sizeof(Out);
        const auto symbol = [](Out c) { return Word(std::make_unsigned_t<Out>(c)); };
        for (int b = 0; b < 256; ++b)
            for (int nibble = 0; nibble < 16; ++nibble) {
                front[(b << 4) | nibble] = symbol(t.head[b][0]) | (symbol(t.head[b][1]) << bits) |
                                           (symbol(t.join[((b & 15) << 4) | nibble]) << (2 * bits)) |
                                           (symbol(t.mid[nibble << 4][0]) << (3 * bits));
                back[(nibble << 8) | b] =
                    symbol(t.mid[nibble][1]) | (symbol(t.join2[(nibble << 4) | (b >> 4)]) << bits) |
                    (symbol(t.tail[b][0]) << (2 * bits)) | (symbol(t.tail[b][1]) << (3 * bits));
            }
    }
};
template <typename Out>
constexpr auto kWideFirstPass = [] {
    if constexpr (sizeof(Out) == 2)
        return WideFirstPassTable<Out, std::uint64_t>{};
    else
        return WideFirstPassTable<Out, std::uint32_t>{};
}();

// One block of three bytes (values below 256) into eight symbols.
template <typename Out, typename Src> inline Out *packHexBlock(const Src *b, Out *p)
{
    const unsigned b0 = b[0], b1 = b[1], b2 = b[2];
    if constexpr (std::endian::native == std::endian::little) {
        const auto &wide = kWideFirstPass<Out>;
        const typename std::remove_cvref_t<decltype(wide.front)>::value_type words[2] = {
            wide.front[(b0 << 4) | (b1 >> 4)], wide.back[((b1 & 15) << 8) | b2]};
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

// Later passes: the previous symbols' eight-bit codes packed six bits at a time, three
// codes into four symbols; one or two codes at the end give two or three symbols.
template <typename Out> Out *packSymbolCodes(const unsigned char *b, qsizetype n, Out *p)
{
    const qsizetype full = n / 3;
    for (qsizetype k = 0; k < full; ++k, b += 3) {
        const std::uint32_t v = (std::uint32_t(b[0]) << 16) | (std::uint32_t(b[1]) << 8) | b[2];
        p[0] = Out(kAlphabet[v >> 18]);
        p[1] = Out(kAlphabet[(v >> 12) & 63]);
        p[2] = Out(kAlphabet[(v >> 6) & 63]);
        p[3] = Out(kAlphabet[v & 63]);
        p += 4;
    }
    if (n % 3 == 1) {
        p[0] = Out(kAlphabet[b[0] >> 2]);
        p[1] = Out(kAlphabet[(b[0] << 4) & 63]);
        p += 2;
    } else if (n % 3 == 2) {
        const std::uint32_t v = (std::uint32_t(b[0]) << 8) | b[1];
        p[0] = Out(kAlphabet[v >> 10]);
        p[1] = Out(kAlphabet[(v >> 4) & 63]);
        p[2] = Out(kAlphabet[(v << 2) & 63]);
        p += 3;
    }
    return p;
}

constexpr qsizetype laterPassSize(qsizetype codes)
{
    const qsizetype rest = codes % 3;
    return codes / 3 * 4 + (rest == 0 ? 0 : rest + 1);
}

template <typename Out> auto sixBitLaterPass(const QByteArray &symbols)
{
    PassBuffer<Out> buffer(laterPassSize(symbols.size()));
    packSymbolCodes(reinterpret_cast<const unsigned char *>(symbols.constData()), symbols.size(),
                    buffer.begin());
    return std::move(buffer.data);
}

// Both packers work on groups of three bytes. Across the blocks of a stream, the one or two
// bytes of an unfinished group wait here for the next block.
template <typename Out> using Packer = Out *(*)(const unsigned char *, qsizetype, Out *);

struct HeldGroup
{
    std::array<unsigned char, 3> bytes{};
    int count = 0;

    template <typename Out> Out *push(const unsigned char *b, qsizetype n, Out *p, Packer<Out> pack)
    {
        if (count > 0) {
            while (count < 3 && n > 0) {
                bytes[count++] = *b++;
                --n;
            }
            if (count < 3)
                return p;
            p = pack(bytes.data(), 3, p);
            count = 0;
        }
        const qsizetype whole = n - n % 3;
        p = pack(b, whole, p);
        for (qsizetype k = whole; k < n; ++k)
            bytes[count++] = b[k];
        return p;
    }

    template <typename Out> Out *finish(Out *p, Packer<Out> pack)
    {
        p = pack(bytes.data(), count, p);
        count = 0;
        return p;
    }
};

// A well-formed UTF-8 sequence at the start of s (s[0] >= 0x80): its length, 0 when
// malformed (overlong, a surrogate, past U+10FFFF, cut short), and its code point.
struct Utf8Sequence
{
    int length = 0;
    char32_t codePoint = 0;
};

inline Utf8Sequence utf8SequenceAt(const unsigned char *s, qsizetype n)
{
    const unsigned lead = s[0];
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (n < 2 || (s[1] & 0xC0) != 0x80)
            return {};
        return {2, char32_t(((lead & 0x1F) << 6) | (s[1] & 0x3F))};
    }
    int length = 0;
    unsigned low = 0x80, high = 0xBF; // range of the second byte
    if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    if (n < length || s[1] < low || s[1] > high)
        return {};
    char32_t cp = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((s[k] & 0xC0) != 0x80)
            return {};
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    return {length, cp};
}

// The position of the first byte from i on that is not ASCII, n when there is none.
inline qsizetype skipAscii(const unsigned char *s, qsizetype i, qsizetype n)
{
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s + i, sizeof w);
        if (const std::uint64_t high = w & 0x8080808080808080ull) {
            if constexpr (std::endian::native == std::endian::little)
                return i + std::countr_zero(high) / 8;
            else
                break;
        }
    }
    while (i < n && s[i] < 0x80)
        ++i;
    return i;
}

// Which characters of the Basic Multilingual Plane the host code page has, one bit each.
class CodepageCharacters
{
public:
    CodepageCharacters()
    {
        for (int c = 0; c < 0x100; ++c)
            set(codepage1252ToUnicode(static_cast<unsigned char>(c)));
    }
    bool has(char32_t c) const { return c <= 0xFFFF && (m_bits[c >> 6] >> (c & 63)) & 1; }

private:
    void set(char16_t c) { m_bits[c >> 6] |= std::uint64_t(1) << (c & 63); }
    std::array<std::uint64_t, 0x10000 / 64> m_bits{};
};

const CodepageCharacters &codepageCharacters()
{
    static const CodepageCharacters characters;
    return characters;
}

// reducedUtf8 for UTF-8 input: the bytes with every character the host code page lacks
// replaced by "?", and nothing when that changes nothing (ASCII text, or text of the code
// page). Well-formed sequences are read here; a run of non-ASCII bytes that holds a
// malformed one is read as QString::fromUtf8 reads it, so that invalid input gives the same
// "?" as in the whole-text encoder.
std::optional<QByteArray> reducedUtf8Bytes(QByteArrayView in)
{
    const auto *s = reinterpret_cast<const unsigned char *>(in.data());
    const qsizetype n = in.size();
    const CodepageCharacters &codepage = codepageCharacters();
    std::optional<QByteArray> out;
    qsizetype copied = 0; // in[0, copied) is in `out` already, replaced where it had to be
    auto replace = [&](qsizetype from, qsizetype to, QByteArrayView with) {
        if (!out) {
            out.emplace();
            out->reserve(n);
        }
        out->append(in.sliced(copied, from - copied));
        out->append(with);
        copied = to;
    };
    qsizetype i = skipAscii(s, 0, n);
    while (i < n) {
        const qsizetype runCopied = copied;
        const qsizetype runOut = out ? out->size() : 0;
        qsizetype k = i;
        while (k < n && s[k] >= 0x80) {
            const Utf8Sequence seq = utf8SequenceAt(s + k, n - k);
            if (seq.length == 0)
                break;
            if (!codepage.has(seq.codePoint))
                replace(k, k + seq.length, "?");
            k += seq.length;
        }
        if (k < n && s[k] >= 0x80) { // malformed: the whole run as Qt reads it
            qsizetype runEnd = k;
            while (runEnd < n && s[runEnd] >= 0x80)
                ++runEnd;
            if (out)
                out->truncate(runOut);
            copied = runCopied;
            replace(i, runEnd, reducedUtf8(QString::fromUtf8(in.sliced(i, runEnd - i))));
            k = runEnd;
        }
        i = skipAscii(s, k, n);
    }
    if (out)
        out->append(in.sliced(copied));
    return out;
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
// skipped; leftover bits at the end are dropped. Runs of four symbols take a fast path. The
// bits of an unfinished code carry over to the next block of a stream.
struct SymbolDecodePass
{
    SymbolBits reader;

    static qsizetype maxOutput(qsizetype n) { return n / 4 * 3 + 4; }

    template <typename Char> unsigned char *push(const Char *s, qsizetype n, unsigned char *p)
    {
        // The state stays in locals while the loop runs: a store through p could otherwise
        // alias it and force it back to memory on every byte.
        SymbolBits bits = reader;
        const auto &t = kTables.sixBitIndex;
        qsizetype i = 0;
        while (i < n) {
            if (bits.bits == 0 && i + 4 <= n) {
                const int a = lookup(t, s[i]), b = lookup(t, s[i + 1]), c = lookup(t, s[i + 2]),
                          d = lookup(t, s[i + 3]);
                if ((a | b | c | d) >= 0) {
                    const std::uint32_t v =
                        (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (c << 6) | d;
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
            if (v >= 0 && bits.push(v, byte))
                *p++ = static_cast<unsigned char>(byte);
        }
        reader = bits;
        return p;
    }

    void finish() { reader = {}; }
};

template <typename Char> QByteArray sixBitDecodePass(const Char *s, qsizetype n)
{
    QByteArray out(SymbolDecodePass::maxOutput(n), Qt::Uninitialized);
    auto *begin = reinterpret_cast<unsigned char *>(out.data());
    SymbolDecodePass pass;
    out.truncate(pass.push(s, n, begin) - begin);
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
// line up with whole bytes again. From the first pair that is not hexadecimal on (damaged
// data), every further pair reads as a zero byte.
struct HexDecodePass
{
    SymbolBits reader;
    int pendingDigit = -1; // the first digit of a pair, waiting for the second
    bool damaged = false;

    static qsizetype maxOutput(qsizetype n) { return n / 8 * 3 + 4; }

    template <typename Char> unsigned char *push(const Char *s, qsizetype n, unsigned char *p)
    {
        // The state stays in locals while the loop runs (see SymbolDecodePass::push).
        SymbolBits bits = reader;
        int pending = pendingDigit;
        bool bad = damaged;
        const auto &t = kTables.sixBitIndex;
        const PairTables &pt = pairTables();
        qsizetype i = 0;
        unsigned q[4];
        while (i < n) {
            // Whole bytes and no digit waiting: eight symbols at a time while they are clean.
            if (bits.bits == 0 && pending < 0 && !bad) {
                for (; i + 8 <= n && loadSymbolPairs(s + i, q); i += 8, p += 3) {
                    const int q0 = pt.symbolPair[q[0]], q1 = pt.symbolPair[q[1]], q2 = pt.symbolPair[q[2]],
                              q3 = pt.symbolPair[q[3]];
                    if ((q0 | q1 | q2 | q3) < 0)
                        break;
                    const std::uint64_t v = (std::uint64_t(q0) << 36) | (std::uint64_t(q1) << 24) |
                                            (std::uint64_t(q2) << 12) | std::uint64_t(q3);
                    const int d0 = pt.digitPair[(v >> 32) & 0xFFFF], d1 = pt.digitPair[(v >> 16) & 0xFFFF],
                              d2 = pt.digitPair[v & 0xFFFF];
                    if ((d0 | d1 | d2) < 0)
                        break;
                    p[0] = static_cast<unsigned char>(d0);
                    p[1] = static_cast<unsigned char>(d1);
                    p[2] = static_cast<unsigned char>(d2);
                }
                if (i >= n)
                    break;
            }
            const int v = lookup(t, s[i++]);
            unsigned code = 0;
            if (v < 0 || !bits.push(v, code))
                continue;
            int digit = bad ? 0 : kTables.hexValue[code];
            if (digit < 0) {
                bad = true;
                digit = 0;
            }
            if (pending < 0) {
                pending = digit;
                continue;
            }
            *p++ = static_cast<unsigned char>(bad ? 0 : (pending << 4) | digit);
            pending = -1;
        }
        reader = bits;
        pendingDigit = pending;
        damaged = bad;
        return p;
    }

    // An odd digit and leftover bits at the end are dropped.
    void finish() { *this = {}; }
};

template <typename Char> QByteArray decodeLastPass(const Char *s, qsizetype n)
{
    QByteArray out(HexDecodePass::maxOutput(n), Qt::Uninitialized);
    auto *begin = reinterpret_cast<unsigned char *>(out.data());
    HexDecodePass pass;
    out.truncate(pass.push(s, n, begin) - begin);
    return out;
}

template <typename Char> QByteArray decodeAllPasses(const Char *s, qsizetype n, int level)
{
    if (level <= 0)
        return decodeLastPass(s, n);
    QByteArray data = sixBitDecodePass(s, n);
    for (int pass = 1; pass < level; ++pass)
        data = sixBitDecodePass(data.constData(), data.size());
    return decodeLastPass(data.constData(), data.size());
}

// A stream stage's output, `size` bytes to write into. The buffer of the last block is
// written over unless the caller still holds it.
char *reuse(QByteArray &buffer, qsizetype size)
{
    if (buffer.isDetached())
        buffer.resize(size);
    else
        buffer = QByteArray(size, Qt::Uninitialized);
    return buffer.data();
}

const unsigned char *unsignedBytes(QByteArrayView bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.data());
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
    return QString::fromUtf8(
        decodeAllPasses(reinterpret_cast<const char16_t *>(text.utf16()), text.size(), level));
}

QByteArray decodeSixBitBytes(QByteArrayView symbols, int level)
{
    return decodeAllPasses(symbols.data(), symbols.size(), level);
}

bool isWellFormedUtf8(QByteArrayView bytes)
{
    const auto *s = unsignedBytes(bytes);
    const qsizetype n = bytes.size();
    for (qsizetype i = skipAscii(s, 0, n); i < n; i = skipAscii(s, i, n)) {
        const int length = utf8SequenceAt(s + i, n - i).length;
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

qsizetype utf8RestartPoint(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype k = n - 1; k >= 0 && k >= n - 4; --k) {
        const auto b = static_cast<unsigned char>(bytes[k]);
        if (b < 0x80)
            return n;
        if (b >= 0xC0)
            return k;
    }
    return n;
}

struct SixBitStreamEncoder::Stages
{
    QByteArray utf8Held; // the last character of the previous block, perhaps unfinished
    HeldGroup first;
    std::vector<HeldGroup> later;   // one per pass after the first
    std::vector<QByteArray> output; // one per pass

    QByteArray run(QByteArrayView utf8, bool finish)
    {
        QByteArray joined;
        QByteArrayView text = utf8;
        if (!utf8Held.isEmpty()) {
            joined = utf8Held;
            joined.append(utf8);
            text = joined;
        }
        const qsizetype cut = finish ? text.size() : utf8RestartPoint(text);
        utf8Held = text.sliced(cut).toByteArray();
        const std::optional<QByteArray> reduced = reducedUtf8Bytes(text.first(cut));
        const QByteArrayView bytes = reduced ? QByteArrayView(*reduced) : text.first(cut);

        char *begin = reuse(output[0], firstPassSize(bytes.size() + 2) + 8);
        char *p = first.push<char>(unsignedBytes(bytes), bytes.size(), begin, &packHexBytes<char>);
        if (finish)
            p = first.finish<char>(p, &packHexBytes<char>);
        output[0].truncate(p - begin);
        for (std::size_t pass = 1; pass < output.size(); ++pass) {
            const QByteArray &in = output[pass - 1];
            begin = reuse(output[pass], laterPassSize(in.size() + 2) + 4);
            p = later[pass - 1].push<char>(unsignedBytes(in), in.size(), begin, &packSymbolCodes<char>);
            if (finish)
                p = later[pass - 1].finish<char>(p, &packSymbolCodes<char>);
            output[pass].truncate(p - begin);
        }
        return output.back();
    }
};

SixBitStreamEncoder::SixBitStreamEncoder(int level)
    : m_stages(std::make_unique<Stages>())
{
    const std::size_t passes = std::size_t(std::max(level, 0)) + 1;
    m_stages->later.resize(passes - 1);
    m_stages->output.resize(passes);
}

SixBitStreamEncoder::~SixBitStreamEncoder() = default;

QByteArray SixBitStreamEncoder::push(QByteArrayView utf8)
{
    return m_stages->run(utf8, false);
}

QByteArray SixBitStreamEncoder::finish()
{
    return m_stages->run({}, true);
}

struct SixBitStreamDecoder::Stages
{
    std::vector<SymbolDecodePass> passes; // every pass before the last
    HexDecodePass last;
    std::vector<QByteArray> output; // one per pass

    QByteArray run(QByteArrayView symbols, bool finish)
    {
        QByteArrayView in = symbols;
        for (std::size_t pass = 0; pass < passes.size(); ++pass) {
            auto *begin = reinterpret_cast<unsigned char *>(
                reuse(output[pass], SymbolDecodePass::maxOutput(in.size())));
            const unsigned char *end = passes[pass].push(in.data(), in.size(), begin);
            output[pass].truncate(end - begin);
            if (finish)
                passes[pass].finish();
            in = output[pass];
        }
        auto *begin =
            reinterpret_cast<unsigned char *>(reuse(output.back(), HexDecodePass::maxOutput(in.size())));
        const unsigned char *end = last.push(in.data(), in.size(), begin);
        output.back().truncate(end - begin);
        if (finish)
            last.finish();
        return output.back();
    }
};

SixBitStreamDecoder::SixBitStreamDecoder(int level)
    : m_stages(std::make_unique<Stages>())
{
    m_stages->passes.resize(std::size_t(std::max(level, 0)));
    m_stages->output.resize(m_stages->passes.size() + 1);
}

SixBitStreamDecoder::~SixBitStreamDecoder() = default;

QByteArray SixBitStreamDecoder::push(QByteArrayView symbols)
{
    return m_stages->run(symbols, false);
}

QByteArray SixBitStreamDecoder::finish()
{
    return m_stages->run({}, true);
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
