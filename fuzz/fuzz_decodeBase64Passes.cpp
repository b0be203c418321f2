// decodeBase64Passes on any text, and the round trip through encodeBase64Passes.
#include "fuzz/FuzzInput.h"
#include "src/format/Encoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int level = int(data[0] % 6) - 1; // -1 .. 4
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    (void)kivo::format::decodeBase64Passes(text, level);
    KIVO_FUZZ_CHECK(kivo::format::decodeBase64Passes(kivo::format::encodeBase64Passes(text, level), level) ==
                    text);
    return 0;
}
