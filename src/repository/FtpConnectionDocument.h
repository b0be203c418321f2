#pragma once

#include "src/repository/DocumentCodec.h"

namespace kivo::repository {

struct FtpConnection
{
    QString host;
    QString port;
    QString user;
    QString password;
    QString folder;

    bool operator==(const FtpConnection &) const = default;
};

class FtpConnectionDocument final : public DocumentCodec
{
public:
    static const DocumentKind &documentKind();
    static QString prepareFile(const DocumentAttributes &attributes, const SaveStamp &stamp,
                               const FtpConnection &connection);
    // No content when the stored block is shorter than four lines; four lines are damaged.
    static LoadedDocument<FtpConnection> loadData(const QString &text, bool all);
    // The fields the connection block keeps through the code page (not the Base64 password).
    static QList<DescribedField> codePageValues(const FtpConnection &connection);

    const DocumentKind &kind() const override { return documentKind(); }
    void describeContent(const DocumentText &document, DocumentDescription &description) const override;
};

} // namespace kivo::repository
