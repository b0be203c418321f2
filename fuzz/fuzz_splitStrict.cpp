// splitStrict on any line and delimiter: the delimiter is the first character. Without a
// double quote in the line, the fields joined with the delimiter give the line back.
#include "fuzz/FuzzInput.h"
#include "src/format/StrictSplit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString all = kivo::fuzz::utf16Text(data, size);
    if (all.isEmpty())
        return 0;
    const QChar delimiter = all.at(0);
    const QString line = all.mid(1);
    const QStringList fields = kivo::format::splitStrict(line, delimiter);
    KIVO_FUZZ_CHECK(line.isEmpty() == fields.isEmpty());
    if (!line.contains(QLatin1Char('"')) && delimiter != QLatin1Char('"'))
        KIVO_FUZZ_CHECK(fields.join(delimiter) == line);
    return 0;
}
