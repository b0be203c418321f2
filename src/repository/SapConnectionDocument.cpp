/*
 * Converts an SAP connection between its SapConnection fields and a ten-line connection block
 * inside a repository document. prepareFile flattens each field onto one line, Base64-encodes the
 * password and tCode parameter, and passes the block to composeConnectionDocument. loadData and
 * describeContent both read it back through readBlock, which fills a LoadedDocument with content,
 * a damage message, or both. The line order of the block is the contract between writer and
 * reader: index 6 holds the password and index 9 the tCode parameter.
 */
#include "src/repository/SapConnectionDocument.h"

#include "src/repository/ConnectionSection.h"

namespace kivo::repository {

namespace {

// The number of lines prepareFile writes; readBlock passes it as the expected block size.
constexpr int blockLines = 10;
constexpr int shortestReadBlock = 8;

void readBlock(const DocumentText &document, LoadedDocument<SapConnection> &loaded)
{
    // The damage text is copied before the lines are checked, so a block can come back with both
    // content and a damage note.
    const ConnectionBlock read = readConnectionBlock(document, shortestReadBlock, blockLines);
    loaded.damage = read.damage;
    // Without lines nothing is readable; content stays unset and only the damage text tells why.
    if (!read.lines)
        return;
    const QStringList &block = *read.lines;
    const auto password = decodeBase64Line(block.at(6));
    const auto parameter = decodeBase64Line(block.at(9));
    // Both Base64 lines are decoded before any field is set, so a bad one leaves the content
    // unset.
    if (!password || !parameter) {
        // The message names the line that failed. When both fail, password is empty, so the
        // message names the password.
        loaded.damage = QStringLiteral("the connection block's %1 is not Base64")
                            .arg(password ? QStringLiteral("tCode parameter") : QStringLiteral("password"));
        return;
    }
    SapConnection c;
    c.applicationServer = block.at(0);
    c.systemNumber = block.at(1);
    c.systemId = block.at(2);
    c.router = block.at(3);
    c.client = block.at(4);
    c.user = block.at(5);
    c.password = *password;
    c.webguiUrl = block.at(7);
    // Only exactly "1" reads as Internet Explorer. "2" or any other text reads as Edge, which
    // matches the two values prepareFile writes.
    c.internetExplorer = block.at(8) == u"1";
    c.tCodeParameter = *parameter;
    loaded.content = c;
}

} // namespace

const DocumentKind &SapConnectionDocument::documentKind()
{
    return repository::documentKind(DocumentKindId::SapConnection);
}

QString SapConnectionDocument::prepareFile(const DocumentAttributes &attributes, const SaveStamp &stamp,
                                           const SapConnection &c)
{
    // The order must match the indices readBlock reads. oneLine keeps each plain field on a single
    // line so the count stays ten. The password and tCode parameter are Base64 so that line breaks
    // and any characters in them survive.
    const QStringList block = {oneLine(c.applicationServer),
                               oneLine(c.systemNumber),
                               oneLine(c.systemId),
                               oneLine(c.router),
                               oneLine(c.client),
                               oneLine(c.user),
                               encodeBase64Line(c.password),
                               oneLine(c.webguiUrl),
                               c.internetExplorer ? QStringLiteral("1") : QStringLiteral("2"),
                               encodeBase64Line(c.tCodeParameter)};
    return composeConnectionDocument(documentKind(), attributes, stamp, joinLines(block));
}

LoadedDocument<SapConnection> SapConnectionDocument::loadData(const QString &text, bool all)
{
    return loadDocument<SapConnection>(text, all, readBlock);
}

// The password and tCode parameter are left out because Base64 carries them unchanged.
QList<DescribedField> SapConnectionDocument::codePageValues(const SapConnection &c)
{
    return {{QStringLiteral("Application Server"), c.applicationServer},
            {QStringLiteral("System Number"), c.systemNumber},
            {QStringLiteral("System ID"), c.systemId},
            {QStringLiteral("SAP Router"), c.router},
            {QStringLiteral("Client"), c.client},
            {QStringLiteral("User Name"), c.user},
            {QStringLiteral("WebGUI URL"), c.webguiUrl}};
}

void SapConnectionDocument::describeContent(const DocumentText &document,
                                            DocumentDescription &description) const
{
    LoadedDocument<SapConnection> loaded;
    // Reads only the block from the already split document, filling either content or damage for
    // describeConnection.
    readBlock(document, loaded);
    // describeConnection receives the loaded result together with this field list. The password is
    // shown only through maskSecret.
    describeConnection(loaded, description, [](const SapConnection &c) {
        return QList<DescribedField>{}
               << DescribedField{QStringLiteral("Application server"), c.applicationServer}
               << DescribedField{QStringLiteral("System number"), c.systemNumber}
               << DescribedField{QStringLiteral("System ID"), c.systemId}
               << DescribedField{QStringLiteral("SAP router"), c.router}
               << DescribedField{QStringLiteral("Client"), c.client}
               << DescribedField{QStringLiteral("User name"), c.user}
               << DescribedField{QStringLiteral("Password"), maskSecret(c.password)}
               << DescribedField{QStringLiteral("WebGUI URL"), c.webguiUrl}
               << DescribedField{QStringLiteral("Browser"), c.internetExplorer
                                                                ? QStringLiteral("Internet Explorer")
                                                                : QStringLiteral("Microsoft Edge")}
               << DescribedField{QStringLiteral("tCode parameter"), c.tCodeParameter};
    });
}

} // namespace kivo::repository
