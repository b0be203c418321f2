// The six-bit streams against the whole-text functions: any bytes, cut into blocks of any
// size, encode and decode exactly as the whole does. Also what the streams rely on: a cut
// at utf8RestartPoint does not change how UTF-8 reads, and bytes isWellFormedUtf8 accepts
// read as text and written back unchanged.
#include "fuzz/FuzzInput.h"
#include "src/format/Encoders.h"

using namespace kivo::format;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int level = data[0] % 4;
    const qsizetype block = 1 + data[1] % 64;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    SixBitStreamEncoder encoder(level);
    SixBitStreamDecoder decoder(level);
    QByteArray encoded, decoded;
    for (qsizetype i = 0; i < bytes.size(); i += block) {
        encoded += encoder.push(bytes.mid(i, block));
        decoded += decoder.push(bytes.mid(i, block));
    }
    encoded += encoder.finish();
    decoded += decoder.finish();
    KIVO_FUZZ_CHECK(encoded == encodeSixBit(QString::fromUtf8(bytes), level).toLatin1());
    KIVO_FUZZ_CHECK(decoded == decodeSixBitBytes(bytes, level));
    KIVO_FUZZ_CHECK(decoded == decodeSixBit(QString::fromUtf8(bytes), level).toUtf8() ||
                    !isWellFormedUtf8(decoded));

    for (qsizetype end = 0; end <= bytes.size(); end += block) {
        const QByteArrayView head = QByteArrayView(bytes).first(end);
        const qsizetype cut = utf8RestartPoint(head);
        KIVO_FUZZ_CHECK(cut <= end && cut >= end - 4);
        KIVO_FUZZ_CHECK(QString::fromUtf8(head.first(cut)) + QString::fromUtf8(bytes.sliced(cut)) ==
                        QString::fromUtf8(bytes));
    }
    KIVO_FUZZ_CHECK(!isWellFormedUtf8(bytes) || QString::fromUtf8(bytes).toUtf8() == bytes);
    return 0;
}
