#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace kivo::fuzz {

// The fuzzer's bytes taken as UTF-16 code units, so every character (surrogates, code
// points above 255) can reach the code under test.
inline QString utf16Text(const std::uint8_t *data, std::size_t size)
{
    return QString(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
}

// A hexadecimal digit's value, -1 for anything else.
inline int hexDigit(char16_t u)
{
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A failed cross-check: abort so that libFuzzer keeps the input.
#define KIVO_FUZZ_CHECK(condition)                                                                           \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            std::abort();                                                                                    \
    } while (false)

} // namespace kivo::fuzz
