// The repository's object-list reply read from any text, and the browser rows made of it;
// and rows of any fields written the way the gateway quotes them ("~" separated, strict
// quoting) read back field for field.
#include "fuzz/FuzzInput.h"
#include "src/format/StrictSplit.h"
#include "src/repository/ObjectList.h"

using namespace kivo::repository;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ObjectList list = parseObjectList(text);
    for (qsizetype i = 0; i < list.entries.size(); ++i)
        KIVO_FUZZ_CHECK(browserRow(int(i) + 1, list.entries.at(i)).size() == browserHeaders().size());
    KIVO_FUZZ_CHECK(visibleEntries(list, false, QStringLiteral("a@b.c")).size() <= list.entries.size());

    // The same text taken as rows (lines) of fields (tab separated), written as a reply.
    QList<QStringList> rows;
    QString reply = QStringLiteral("No~File Name~Kind~\r\n");
    for (const QString &line : text.split(u'\n')) {
        QStringList fields = line.split(u'\t');
        for (QString &field : fields)
            field.remove(u'\r');
        const QString written = kivo::format::joinStrict(fields, u'~');
        if (written.trimmed().isEmpty())
            continue; // a blank line is no object
        rows << fields;
        reply += written + QStringLiteral("\r\n");
    }
    const ObjectList back = parseObjectList(reply);
    KIVO_FUZZ_CHECK(back.noObjects == rows.isEmpty());
    KIVO_FUZZ_CHECK(back.entries.size() == rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        KIVO_FUZZ_CHECK(back.entries.at(i).fields == rows.at(i));
    return 0;
}
