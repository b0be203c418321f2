#pragma once

#include "src/repository/DocumentCodec.h"

namespace kivo::repository {

// What an SQL statement object keeps besides its attributes.
struct SqlSource
{
    QString tableName;
    QString separator;
    QString connectionName;
    QString connectionLocation; // reserved: written as an empty line, never read back
    QString statement;

    bool operator==(const SqlSource &) const = default;
};

class SqlSourceDocument final : public DocumentCodec
{
public:
    static const DocumentKind &documentKind();
    static QString prepareFile(const DocumentAttributes &attributes, const SaveStamp &stamp,
                               const SqlSource &content);
    // The content is read on every load (the editor decides whether to show the statement). A
    // local copy (`localCopy`) never brings an object password, protect flag or stamps along.
    static LoadedDocument<SqlSource> loadData(const QString &text, bool localCopy);
    // The texts the six-bit encoder keeps through the Windows-1252 code page.
    static QList<DescribedField> codePageValues(const SqlSource &content);

    const DocumentKind &kind() const override { return documentKind(); }
    void describeContent(const DocumentText &document, DocumentDescription &description) const override;
};

} // namespace kivo::repository
