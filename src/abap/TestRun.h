#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the test run, the check and the report page of the ABAP source editor make of their
// inputs and of the gateway's replies, free of widgets and of the network.
namespace kivo::abap {

// The file a test run's page is written to: "<tmp folder>yyyyMMdd_HHmmss_<object name>.html".
// Path separators in the object name cannot lead out of the folder.
QString testRunOutputPath(const QString &tmpFolder, const QDateTime &time, const QString &objectName);

// A run reply that reports a failure rather than a result.
bool isRunFailure(const QString &reply);

// The page a run's "RESULT" block becomes: as it is when the reply carries HTML, otherwise
// each line after a line break tag inside a minimal page. Every line is followed by CR LF.
QStringList testRunPageLines(const QString &reply);

// "html" when the source's report statement names an HTML_ report, "text" otherwise.
QString reportMode(const QString &source);

// Everything the report-page address carries.
struct ReportPageRequest
{
    QString baseUrl; // the report-page base address
    QString token;   // the current SAP token
    bool hasConnection = false;
    QString client;
    QString objectName;
    QString description;
    QString mode; // "html" or "text"
    QString sapGatewayUrl;
    QString email;
    QString password;
};
// The address the browser opens. Nothing in it is url-encoded: the report-page server reads
// it as it is. It carries the signed-in password and the SAP token, so it is never logged
// or shown as it is: see maskReportPageUrl.
QString reportPageUrl(const ReportPageRequest &request);
// The address with the values of the token and the password replaced by a mask.
QString maskReportPageUrl(const QString &url);

// One finding of a check, as the gateway lists it in its "DIAGNOSTICS" block.
struct Diagnostic
{
    int line = 0;   // 1-based
    int column = 0; // 1-based; 0 when the gateway names none
    QString severity;
    QString message;

    bool isError() const;
    bool operator==(const Diagnostic &) const = default;
};
// The findings of a check reply, in the gateway's order; none when the reply has no
// "DIAGNOSTICS" block. Lines that are not findings are skipped.
QList<Diagnostic> readDiagnostics(const QString &reply);

// The source of a "RESULT" block when the reply is one (pretty print); no value otherwise.
std::optional<QString> resultBlockText(const QString &reply);

} // namespace kivo::abap
