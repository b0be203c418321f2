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

// One kind of repository object: the one table the editors, the launcher list and the object
// browser take their values from.
struct DocumentKind
{
    DocumentKindId id;
    QString tag;         // opens and closes its document ("[SAP-CONNECTION]"); also the section
                         // name under which the file list carries the object's attribute lines
    QString folder;      // repository folder, e.g. "sap\connection"
    QString extension;   // of its file name, lower case as stored (".sapc")
    int headerLineCount; // lines between the opening tag and "[ATTRIBUTES]"
    QString title;       // what a person calls it ("SAP connection")
    QString caption;     // the caption of its editor screen ("SAP Connection")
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
