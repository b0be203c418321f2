// A stored document read from any text: its tag, header and attribute section. Attributes
// that read without damage, written again and read back (alone and inside a whole
// document), come back as they were, only the save stamp's fields changed.
#include "fuzz/FuzzInput.h"
#include "src/repository/Document.h"

using namespace kivo::repository;

namespace {

const SaveStamp kStamp{QStringLiteral("saver@example.com"), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)),
                       QStringLiteral("10.0.0.1"), QStringLiteral("host")};

// What the reader gives for `a` once `kStamp` has saved it.
DocumentAttributes afterSave(DocumentAttributes a)
{
    const QString now = formatDocumentDate(kStamp.time);
    if (!a.createdBy.isEmpty() && !a.createdDate.isEmpty()) {
        a.changedBy = kStamp.email;
        a.changedDate = now;
    } else {
        a.createdBy = kStamp.email;
        a.createdDate = now;
        a.changedBy.clear();
        a.changedDate.clear();
    }
    return a;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const DocumentText document(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    (void)document.kindTag();
    (void)document.headerLines();
    const AttributeReading read = document.attributes();
    if (!read.damage.isEmpty())
        return 0;

    const QStringList lines = writeAttributeLines(read.attributes, kStamp);
    KIVO_FUZZ_CHECK(lines.size() == 11);
    const AttributeReading again = readAttributeLines(lines);
    KIVO_FUZZ_CHECK(again.damage.isEmpty());
    KIVO_FUZZ_CHECK(again.attributes == afterSave(read.attributes));

    const QString text = composeDocument(QStringLiteral("SAP-SOURCE"), {QStringLiteral("1")}, lines,
                                         {{QStringLiteral("SOURCE"), {QStringLiteral("FRT")}}});
    const DocumentText stored(text);
    KIVO_FUZZ_CHECK(stored.kindTag() == u"SAP-SOURCE");
    KIVO_FUZZ_CHECK(stored.attributes().attributes == again.attributes);
    return 0;
}
