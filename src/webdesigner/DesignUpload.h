#pragma once

#include <QString>

#include <optional>

namespace kivo::webdesigner {

// The design's name on the framework: Base64 of the user's e-mail address, "_" and the design
// name. Two users' designs of one name never meet; the ID may hold "+", "/" and "=".
QString designId(const QString &email, const QString &designName);
// The framework's file-writing page: the framework URL joined as it stands (it must end with "/").
QString writeFilePage(const QString &frameworkUrl);
// Where the framework shows a stored design; the ID is not URL-encoded.
QString testRunAddress(const QString &frameworkUrl, const QString &clientFolder, const QString &id);
// The framework refused the upload.
bool uploadFailed(const QString &reply);

// What a QOR ABAP item's Upload sends: the ABAP source and its report page's selection form,
// as the ABAP source editor shows them.
struct SourceReport
{
    QString source;
    QString selectionPage;
};
struct SourceReportReading
{
    std::optional<SourceReport> report;
    QString message; // what to show when there is no report to send
};
// Reads a downloaded ABAP source object for its upload. A source protected by its creator is not
// sent: the user cannot see it either.
SourceReportReading readSourceReport(const QString &downloaded, const QString &location, const QString &email,
                                     const QString &client);

} // namespace kivo::webdesigner
