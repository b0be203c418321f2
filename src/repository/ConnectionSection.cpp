#include "repository/ConnectionSection.h"

#include "gateway/Encoders.h"

namespace kivo::repository {

namespace {
constexpr int connectionLevel = 2;
}

DocumentSection encodeConnectionSection(const QString &blockText)
{
    return {connectionSectionName, {gateway::encodeSixBit(blockText, connectionLevel)}};
}

QString composeConnectionDocument(const DocumentKind &kind, const DocumentAttributes &attributes,
                                  const SaveStamp &stamp, const QString &blockText)
{
    return composeDocument(kind.tag, {}, writeAttributeLines(attributes, stamp),
                           {encodeConnectionSection(blockText)});
}

QString decodeConnectionSection(const DocumentText &document)
{
    return gateway::decodeSixBit(document.sectionText(connectionSectionName), connectionLevel);
}

} // namespace kivo::repository
