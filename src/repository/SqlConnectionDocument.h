#pragma once

#include "src/repository/DocumentCodec.h"

namespace kivo::repository {

// The SQL connection object's content is one ODBC connection string, typed freely over
// several lines. Loaded back, every line of it ends with CR LF.
class SqlConnectionDocument final : public DocumentCodec
{
public:
    static const DocumentKind &documentKind();
    static QString prepareFile(const DocumentAttributes &attributes, const SaveStamp &stamp,
                               const QString &connectionString);
    static LoadedDocument<QString> loadData(const QString &text, bool all);
    // The connection string goes through the code page whole.
    static QList<DescribedField> codePageValues(const QString &connectionString);
    // The connection string with the values of its password keys replaced by a mask.
    static QString maskConnectionString(const QString &connectionString);

    const DocumentKind &kind() const override { return documentKind(); }
    void describeContent(const DocumentText &document, DocumentDescription &description) const override;
};

} // namespace kivo::repository
