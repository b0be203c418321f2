// decodeBase64Passes on any text, and the round trip through encodeBase64Passes; the
// gateway's strict Base64 reading of uploads on the same bytes.
#include "fuzz/FuzzInput.h"
#include "server/core/TextChecks.h"
#include "src/format/Encoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int level = int(data[0] % 6) - 1; // -1 .. 4
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString text = QString::fromUtf8(bytes);
    (void)kivo::format::decodeBase64Passes(text, level);
    KIVO_FUZZ_CHECK(kivo::format::decodeBase64Passes(kivo::format::encodeBase64Passes(text, level), level) ==
                    text);

    // Strict reading takes exactly the canonical encodings: any bytes encoded come back, and
    // text it accepts is what the lenient decoder reads too.
    const QByteArray raw = bytes.toByteArray();
    KIVO_FUZZ_CHECK(kivo::server::decodeBase64Strictly(raw.toBase64()) == raw);
    if (const auto strict = kivo::server::decodeBase64Strictly(bytes)) {
        KIVO_FUZZ_CHECK(strict->toBase64() == raw);
        KIVO_FUZZ_CHECK(QByteArray::fromBase64(raw) == *strict);
    }
    return 0;
}
