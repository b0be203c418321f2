#pragma once

#include "src/repository/DocumentCodec.h"

namespace kivo::repository {

// The logon data an SAP connection object keeps.
struct SapConnection
{
    QString applicationServer;
    QString systemNumber;
    QString systemId;
    QString router;
    QString client;
    QString user;
    QString password;
    QString webguiUrl;
    bool internetExplorer = true; // stored "1"; "2" (or anything else) is Microsoft Edge
    QString tCodeParameter;       // free text, may span lines

    bool operator==(const SapConnection &) const = default;
};

class SapConnectionDocument final : public DocumentCodec
{
public:
    static const DocumentKind &documentKind();
    static QString prepareFile(const DocumentAttributes &attributes, const SaveStamp &stamp,
                               const SapConnection &connection);
    // With `all` false only the attributes are read. No content when the stored block is
    // shorter than eight lines; a block of eight or nine lines is damaged.
    static LoadedDocument<SapConnection> loadData(const QString &text, bool all);
    // The fields the connection block keeps through the code page (the password and the tCode
    // parameter travel as Base64 of UTF-8 and keep every character).
    static QList<DescribedField> codePageValues(const SapConnection &connection);

    const DocumentKind &kind() const override { return documentKind(); }
    void describeContent(const DocumentText &document, DocumentDescription &description) const override;
};

} // namespace kivo::repository
