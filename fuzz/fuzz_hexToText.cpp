// hexToText on any text, cross-checked against the digit rule written out pair by pair;
// and the round trip through textToHex.
#include "fuzz/FuzzInput.h"
#include "src/format/Encoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString hex = kivo::fuzz::utf16Text(data, size);
    QByteArray bytes(hex.size() / 2, '\0');
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        const int hi = kivo::fuzz::hexDigit(hex.at(2 * k).unicode());
        const int lo = kivo::fuzz::hexDigit(hex.at(2 * k + 1).unicode());
        if (hi < 0 || lo < 0)
            break;
        bytes[k] = char(hi * 16 + lo);
    }
    KIVO_FUZZ_CHECK(kivo::format::hexToText(hex) == QString::fromUtf8(bytes));
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    KIVO_FUZZ_CHECK(kivo::format::hexToText(kivo::format::textToHex(text)) == text);
    return 0;
}
