// decodeSixBit on any text, cross-checked against the decoding rule written out one
// character at a time; and the round trip through encodeSixBit.
#include "fuzz/FuzzInput.h"
#include "src/format/Codepage1252.h"
#include "src/format/Encoders.h"

namespace {

QByteArray literalDecodePass(const QByteArray &symbols)
{
    const QString alphabet = kivo::format::sixBitAlphabet();
    QByteArray out;
    quint32 acc = 0;
    int bits = 0;
    for (const char c : symbols) {
        const qsizetype index = alphabet.indexOf(QLatin1Char(c));
        if (index < 0)
            continue;
        acc = (acc << 6) | quint32(index);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char(acc >> bits);
            acc &= (1u << bits) - 1;
        }
    }
    return out;
}

QString literalDecode(const QString &text, int level)
{
    // Characters above 255 are never symbols; keep them out of the byte form.
    QByteArray data;
    for (const QChar c : text)
        data += c.unicode() < 256 ? char(c.unicode()) : '\x01';
    for (int pass = 0; pass <= level; ++pass)
        data = literalDecodePass(data);
    QByteArray bytes(data.size() / 2, '\0');
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        const int hi = kivo::fuzz::hexDigit(static_cast<unsigned char>(data.at(2 * k)));
        const int lo = kivo::fuzz::hexDigit(static_cast<unsigned char>(data.at(2 * k + 1)));
        if (hi < 0 || lo < 0)
            break;
        bytes[k] = char(hi * 16 + lo);
    }
    return QString::fromUtf8(bytes);
}

QByteArray literalEncodePass(const QByteArray &input)
{
    const QString alphabet = kivo::format::sixBitAlphabet();
    QByteArray out;
    quint32 acc = 0;
    int bits = 0;
    for (const char c : input) {
        acc = (acc << 8) | static_cast<unsigned char>(c);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += alphabet.at(acc >> bits).toLatin1();
            acc &= (1u << bits) - 1;
        }
    }
    if (bits > 0)
        out += alphabet.at(acc << (6 - bits)).toLatin1();
    return out;
}

// Mostly valid input: the bytes chosen as hexadecimal digits (now and then a wrong one),
// packed into symbols, with a character that is no symbol dropped in here and there.
QString nearlyValid(const std::uint8_t *data, std::size_t size, int level)
{
    static const char digits[] = "0123456789ABCDEFabcdef";
    QByteArray hex;
    for (std::size_t k = 0; k < size; ++k)
        hex += data[k] == 0xFF ? 'g' : digits[data[k] % 22];
    QByteArray symbols = hex;
    for (int pass = 0; pass <= level; ++pass)
        symbols = literalEncodePass(symbols);
    QString text;
    for (qsizetype k = 0; k < symbols.size(); ++k) {
        if (k < qsizetype(size) && data[k] >= 0xF8)
            text += QChar(char16_t(u"\r\n =\u00e9\u20ac\U0001F600"[data[k] - 0xF8]));
        text += QLatin1Char(symbols.at(k));
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int level = data[0] % 4;
    const QString text =
        (data[0] & 0x80) ? nearlyValid(data + 1, size - 1, level) : kivo::fuzz::utf16Text(data + 1, size - 1);
    KIVO_FUZZ_CHECK(kivo::format::decodeSixBit(text, level) == literalDecode(text, level));
    const QString reduced = kivo::format::reduceToCodepage1252(text);
    KIVO_FUZZ_CHECK(kivo::format::decodeSixBit(kivo::format::encodeSixBit(text, level), level) == reduced);
    return 0;
}
