/*
 * Reads and writes the connection block that connection kinds store as one line, encoded at level
 * 2, in their "CONNECTION" section. composeConnectionDocument wraps the block into a whole
 * document with no header lines. readConnectionBlock checks the decoded line count before the
 * caller reads any field.
 */
#include "src/repository/ConnectionSection.h"

#include "src/format/Encoders.h"

namespace kivo::repository {

namespace {
constexpr int connectionLevel = 2;
}

DocumentSection encodeConnectionSection(const QString &blockText)
{
    return {connectionSectionName, {format::encodeSixBit(blockText, connectionLevel)}};
}

ConnectionBlock readConnectionBlock(const DocumentText &document, int shortestRead, int fullLength)
{
    const QStringList block = format::splitLines(decodeConnectionSection(document));
    // Example with shortestRead 3 and fullLength 5: two lines give no lines and no damage, four
    // give the damage text, five or more give the lines.
    if (block.size() < shortestRead)
        return {};
    if (block.size() < fullLength)
        return {std::nullopt, QStringLiteral("the connection block has %1 lines, %2 expected")
                                  .arg(block.size())
                                  .arg(fullLength)};
    return {block, {}};
}

QString composeConnectionDocument(const DocumentKind &kind, const DocumentAttributes &attributes,
                                  const SaveStamp &stamp, const QString &blockText)
{
    return composeDocument(kind.tag, {}, writeAttributeLines(attributes, stamp),
                           {encodeConnectionSection(blockText)});
}

QString decodeConnectionSection(const DocumentText &document)
{
    return format::decodeSixBit(document.sectionText(connectionSectionName), connectionLevel);
}

} // namespace kivo::repository
