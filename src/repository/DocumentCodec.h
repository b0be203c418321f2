#pragma once

#include "src/repository/Document.h"
#include "src/repository/DocumentKind.h"

#include <QList>
#include <QString>

namespace kivo::repository {

// One readable value of a document; multi-line values keep their line breaks.
struct DescribedField
{
    QString label;
    QString value;
};

struct DescribedSection
{
    QString name;
    QList<DescribedField> fields;
};

// A document taken apart for reading by a person: the attribute section and the kind's own
// sections decoded, secrets masked. `damage` says why the document cannot be read.
struct DocumentDescription
{
    const DocumentKind *kind = nullptr;
    QList<DescribedSection> sections;
    QString damage;
};

// Each kind of document has one codec; the editors use the kind's own static
// prepareFile/loadData pair, tools that only look at documents go through this interface.
class DocumentCodec
{
public:
    virtual ~DocumentCodec() = default;
    virtual const DocumentKind &kind() const = 0;
    // Appends the kind's own sections, decoded and masked, or sets the damage.
    virtual void describeContent(const DocumentText &document, DocumentDescription &description) const = 0;
};

// The codec of a kind; nullptr for kinds that have none yet.
const DocumentCodec *documentCodec(DocumentKindId id);

QString maskSecret(const QString &secret);

// What a save shows instead of storing values that pass through the Windows-1252 code page
// (the six-bit encoder) when some hold characters the code page lacks, which would come back
// as "?": each such field with its characters. Empty when every value can be stored as it is.
QString codePageRefusal(const QList<DescribedField> &values);

// Finds the kind by the document's opening tag, reads the attribute section and lets the
// kind's codec (when there is one) add its sections.
DocumentDescription describeDocument(const QString &text);

} // namespace kivo::repository
