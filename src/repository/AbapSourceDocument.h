#pragma once

#include "src/repository/DocumentCodec.h"

namespace kivo::repository {

// The program types a source names, in the order the editor lists them; the first is the
// default.
const QStringList &abapProgramTypes();
inline const QString sapReportType = QStringLiteral("SAP Report");
inline const QString qorReportType = QStringLiteral("QOR Report");

// What an ABAP source object keeps besides its attributes.
struct AbapSource
{
    QString programType = sapReportType;
    QString connectionName;
    QString connectionLocation; // where the named connection lives, "private" or "public"
    QString source;
    QString selectionPage; // the report page's HTML selection form

    bool operator==(const AbapSource &) const = default;
};

// Where a stored document was read from: the repository location the screen works in, or a
// local ".abp" copy (which never brings an object password, protect flag or stamps along).
struct AbapSourceOrigin
{
    QString location;
    bool localCopy = false;
};

class AbapSourceDocument final : public DocumentCodec
{
public:
    static const DocumentKind &documentKind();
    static QString prepareFile(const DocumentAttributes &attributes, const SaveStamp &stamp,
                               const AbapSource &content);
    // The content is read on every load (the editors decide whether to show it). An unknown
    // program type reads as "SAP Report"; a public source never names a private connection.
    static LoadedDocument<AbapSource> loadData(const QString &text, const AbapSourceOrigin &origin);
    // The texts the six-bit encoder keeps through the Windows-1252 code page.
    static QList<DescribedField> codePageValues(const AbapSource &content);

    const DocumentKind &kind() const override { return documentKind(); }
    void describeContent(const DocumentText &document, DocumentDescription &description) const override;
};

} // namespace kivo::repository
