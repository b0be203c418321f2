/*
 * Stores an FTP connection as a five-line block inside a connection document and reads it back.
 * The lines are host, port, user, Base64 password and folder. prepareFile writes the block through
 * composeConnectionDocument. loadData and describeContent both read it through readBlock, so a
 * short block or an undecodable password gives the same damage text when loading and when
 * describing. codePageValues lists the plain fields and leaves out the password.
 */
#include "src/repository/FtpConnectionDocument.h"

#include "src/repository/ConnectionSection.h"

namespace kivo::repository {

namespace {

constexpr int blockLines = 5;
constexpr int shortestReadBlock = 4;

void readBlock(const DocumentText &document, LoadedDocument<FtpConnection> &loaded)
{
    // Blocks of shortestReadBlock (4) up to blockLines (5) lines are accepted. The damage is
    // copied before the null check, so a rejected block still reports why.
    const ConnectionBlock read = readConnectionBlock(document, shortestReadBlock, blockLines);
    loaded.damage = read.damage;
    if (!read.lines)
        return;
    const QStringList &block = *read.lines;
    const auto password = decodeBase64Line(block.at(3));
    // A password that is not Base64 leaves content unset, so the load gives only the damage text
    // and no connection.
    if (!password) {
        loaded.damage = QStringLiteral("the connection block's password is not Base64");
        return;
    }
    // The field order matches the stored line order: host, port, user, password, folder.
    loaded.content = FtpConnection{block.at(0), block.at(1), block.at(2), *password, block.at(4)};
}

} // namespace

const DocumentKind &FtpConnectionDocument::documentKind()
{
    return repository::documentKind(DocumentKindId::FtpConnection);
}

QString FtpConnectionDocument::prepareFile(const DocumentAttributes &attributes, const SaveStamp &stamp,
                                           const FtpConnection &c)
{
    // Each plain value goes through oneLine so that a line break inside a value cannot shift the
    // block's five lines. The password is Base64-encoded instead.
    const QStringList block = {oneLine(c.host), oneLine(c.port), oneLine(c.user),
                               encodeBase64Line(c.password), oneLine(c.folder)};
    return composeConnectionDocument(documentKind(), attributes, stamp, joinLines(block));
}

QList<DescribedField> FtpConnectionDocument::codePageValues(const FtpConnection &c)
{
    return {{QStringLiteral("Host"), c.host},
            {QStringLiteral("Port"), c.port},
            {QStringLiteral("User Name"), c.user},
            {QStringLiteral("Folder"), c.folder}};
}

LoadedDocument<FtpConnection> FtpConnectionDocument::loadData(const QString &text, bool all)
{
    return loadDocument<FtpConnection>(text, all, readBlock);
}

void FtpConnectionDocument::describeContent(const DocumentText &document,
                                            DocumentDescription &description) const
{
    LoadedDocument<FtpConnection> loaded;
    readBlock(document, loaded);
    // Unlike codePageValues, the description does include the password, but masked by maskSecret.
    describeConnection(loaded, description, [](const FtpConnection &c) {
        return QList<DescribedField>{} << DescribedField{QStringLiteral("Host"), c.host}
                                       << DescribedField{QStringLiteral("Port"), c.port}
                                       << DescribedField{QStringLiteral("User name"), c.user}
                                       << DescribedField{QStringLiteral("Password"), maskSecret(c.password)}
                                       << DescribedField{QStringLiteral("Folder"), c.folder};
    });
}

} // namespace kivo::repository
