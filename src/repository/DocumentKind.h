#pragma once

#include <QList>
#include <QString>

namespace kivo::repository {

enum class DocumentKindId {
    SapConnection,
    SqlConnection,
    FtpConnection,
    SapSource,
    SqlSource,
    Outbound,
    SwfDesigner,
};

// One kind of repository object: the tag that opens and closes its document, the
// repository folder it lives in and the extension of its file name (lower case, as stored).
struct DocumentKind
{
    DocumentKindId id;
    QString tag;
    QString folder;
    QString extension;
    int headerLineCount; // lines between the opening tag and "[ATTRIBUTES]"
    QString title;       // what a person calls it
};

const QList<DocumentKind> &documentKinds();
const DocumentKind &documentKind(DocumentKindId id);
// nullptr when nothing matches; the tag is compared exactly, the extension without case.
const DocumentKind *documentKindByTag(const QString &tag);
const DocumentKind *documentKindByExtension(const QString &extension);

// The stored file name: the object name as typed, the extension lower-cased (editors pass
// it in upper case).
QString repositoryFileName(const QString &objectName, const QString &extension);

} // namespace kivo::repository
