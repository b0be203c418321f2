#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kivo::server {

enum class Location { Private, Public };

std::optional<Location> locationFromName(const QString &name); // "private" / "public"

// One of the seven object folders, in the form the store uses on disk ("sap/connection").
struct FolderKind
{
    QString folder;    // forward slashes
    QString extension; // ".sapc", lower case
    QString kindTag;   // "SAP-CONNECTION"
};

// Accepts the folder as the workbench sends it ("sap\connection") or with forward slashes;
// anything but the seven object folders gives nothing.
std::optional<FolderKind> folderFromText(const QString &text);
const QList<FolderKind> &objectFolders();

// A file name the store accepts in that folder: letters, digits, "_", "." and "-", 1 to 64
// characters, not starting with ".", ending with the folder's extension after a non-empty name.
bool isValidObjectFileName(const QString &fileName, const FolderKind &folder);
// Plain names for the library and site files: the same characters, not starting with ".".
bool isSafePlainFileName(const QString &fileName);

// Lines 1 to 8 of a stored document's attribute section (missing lines empty) and its kind tag.
struct DocumentSummary
{
    QString kindTag;
    QStringList attributes; // always 8 entries
    QString createdBy() const { return attributes.at(4); }
};
DocumentSummary summarizeDocument(const QString &documentText);

} // namespace kivo::server
