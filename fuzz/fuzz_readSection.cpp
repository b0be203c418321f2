// The section readers on any text: the name is the first line, the rest is the text.
// readSection over CR LF lines must agree with readSectionText, and the result is lines
// each ended by CR LF.
#include "fuzz/FuzzInput.h"
#include "src/format/Sections.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString all = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = all.indexOf(QLatin1Char('\n'));
    const QString name = cut < 0 ? all : all.left(cut);
    const QString text = cut < 0 ? QString() : all.mid(cut + 1);

    QStringList crLfLines = text.split(QStringLiteral("\r\n"));
    if (!crLfLines.isEmpty() && crLfLines.last().isEmpty())
        crLfLines.removeLast();
    const QString fromText = kivo::format::readSectionText(name, text);
    KIVO_FUZZ_CHECK(kivo::format::readSection(name, crLfLines) == fromText);
    KIVO_FUZZ_CHECK(fromText.isEmpty() || fromText.endsWith(QStringLiteral("\r\n")));
    KIVO_FUZZ_CHECK(fromText.size() <= text.size() + 2);

    const QStringList lines = kivo::format::splitLines(text);
    for (const QString &line : lines)
        KIVO_FUZZ_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')));
    (void)kivo::format::readSection(name, lines);
    return 0;
}
