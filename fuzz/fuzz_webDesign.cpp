// The web design document read from any text: the menu tree built from it only hangs entries
// under earlier ones, and what reads without error writes and reads back the same, unless a
// value on a line of its own holds "[" (the repository refuses to store a value that holds a tag).
#include "fuzz/FuzzInput.h"
#include "src/format/WebDesignDocument.h"

using namespace kivo::format;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const WebDesignReading read = readWebDesign(text);
    const QList<qsizetype> parents = menuParents(read.design.menu);
    for (qsizetype i = 0; i < parents.size(); ++i)
        KIVO_FUZZ_CHECK(parents.at(i) == droppedMenuEntry || parents.at(i) < i);
    const WebDesign &d = read.design;
    QStringList values = d.attributeLines;
    values << d.layout << d.title << d.logo1 << d.logo2 << d.logo3 << d.frameworkUrl << d.connectionName
           << d.token << d.gateway << d.client << d.email;
    if (!read.ok() || values.join(QString()).contains(u'['))
        return 0;
    const WebDesignReading again = readWebDesign(writeWebDesign(read.design));
    KIVO_FUZZ_CHECK(again.ok());
    KIVO_FUZZ_CHECK(writeWebDesign(again.design) == writeWebDesign(read.design));
    return 0;
}
