#pragma once

#include "src/repository/DocumentCodec.h"

namespace kivo::repository {

// The flow direction of every outbound definition this workbench writes.
inline const QString outboundModeSapToDb = QStringLiteral("SAP-DB");

// What an outbound definition keeps besides its attributes: five lists of lines, stored as
// they are. A step line is connection + "~" + logic name + "~"; a mapping line names an
// extract step and a load step (src/outbound/OutboundLists.h).
struct OutboundDefinition
{
    QString mode = outboundModeSapToDb;
    QStringList source;        // extract steps: SAP connection, ABAP source
    QStringList target;        // load steps: SQL connection, SQL statement
    QStringList structure;     // free text, one line per entry
    QStringList mapping;       // source step to load step
    QStringList mappingDetail; // not edited here; written back as it was loaded

    bool operator==(const OutboundDefinition &) const = default;
};

class OutboundDocument final : public DocumentCodec
{
public:
    static const DocumentKind &documentKind();
    static QString prepareFile(const DocumentAttributes &attributes, const SaveStamp &stamp,
                               const OutboundDefinition &definition);
    // Every load reads all five lists; the mode line is not read back (the mode is fixed).
    static LoadedDocument<OutboundDefinition> loadData(const QString &text);

    const DocumentKind &kind() const override { return documentKind(); }
    void describeContent(const DocumentText &document, DocumentDescription &description) const override;
};

} // namespace kivo::repository
