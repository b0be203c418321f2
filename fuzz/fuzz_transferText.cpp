// The transfer text read from any text: each section as the tagged-section reader cuts it.
// A transfer text written and read again is the same; so are records and program-list
// lines written and read back.
#include "fuzz/FuzzInput.h"
#include "src/format/Sections.h"
#include "src/format/TransferText.h"

using namespace kivo::format;

namespace {

QString joinedLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = transferLines(text);
    const TransferText read = TransferText::fromLines(lines);
    for (const TransferSection section : transferSections())
        KIVO_FUZZ_CHECK(joinedLines(read.lines(section)) == readSection(transferSectionName(section), lines));

    // The lines dealt to the sections in turn, with "[" kept out so that no line is a tag and
    // no CR LF inside a line; written and read again, nothing changes.
    TransferText built;
    int next = 0;
    for (QString line : lines) {
        line.replace(u'[', u'(').replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        built.appendLine(transferSections().at(next++ % kTransferSectionCount), line);
    }
    KIVO_FUZZ_CHECK(TransferText::fromText(built.toText()) == built);

    for (const QString &line : lines) {
        const QStringList fields = transferFields(line);
        KIVO_FUZZ_CHECK(fields.isEmpty() || transferFields(transferRecord(fields)) == fields);
        if (const auto record = readAbapListRecord(line))
            KIVO_FUZZ_CHECK(readAbapListRecord(writeAbapListRecord(*record)) == *record);
    }
    return 0;
}
