#pragma once

#include <QMap>
#include <QString>
#include <functional>
#include <optional>

// The report page of the report-page server: the address the workbench builds for a "QOR
// Report", the stored selection page shown as a form, and the stored source run with the
// posted values. Pure text work; storing, accounts and the engine are the caller's.
namespace kivo::server {

// What the report-page address carries (Base64 pieces decoded).
struct ReportPageRequest
{
    QString token;
    QString folder; // the client folder the report was uploaded to
    QString fileName;
    QString title;
    QString mode; // "html" or "text"
    QString sapGateway;
    QString client;
    QString email;
    QString password;
};

// Reads the address's query. The workbench does not escape the Base64 pieces, so a "+" may
// arrive as a blank. No value when a piece is missing or not Base64.
std::optional<ReportPageRequest> readReportPageRequest(const QMap<QString, QString> &query);

// The stored selection page as the form shows it: every value expression the selection-page
// generator writes (`<?php if (isset($_POST['X'])){ echo $_POST['X']; }else{echo 'D';}?>`)
// becomes the posted value of X, or D, HTML-escaped. Nothing else of the page is executed:
// any other "<?php … ?>" is dropped.
QString renderSelectionForm(const QString &selectionPage, const QMap<QString, QString> &posted);

// The source with every '[NAME]' placeholder (a name in brackets inside apostrophes, as the
// code generator writes them) replaced by the posted value of NAME as the same ABAP literal:
// apostrophes doubled, line breaks as blanks. A name that was not posted gives ''.
QString fillPlaceholders(const QString &source, const QMap<QString, QString> &posted);

// What a run wrote, for the page: in mode "html" its HTML in a sandboxed frame (no scripts, no
// forms, no navigation of the page that carries the credentials), otherwise escaped text.
QString reportOutputHtml(const QString &mode, const QString &output);

struct ReportPageView
{
    QString title;
    QString form;    // the rendered selection table
    QString result;  // HTML of the run's output; empty before a run
    QString message; // plain text, e.g. why the run is not available
};
// The whole page: the title, the form posting to the same address, the message, the result.
QString reportPageHtml(const ReportPageView &view);

// The page the upload answers with when it fails: the workbench recognises it by "<body>".
QString uploadFailurePage(const QString &reason);

// What the report page needs from the rest of the gateway.
struct ReportPageServices
{
    // The client of the account the e-mail and password sign in (asked from `peer`); none when
    // they do not, or when that account or address must wait after wrong passwords.
    std::function<std::optional<QString>(const QString &email, const QString &password, const QString &peer)>
        signIn;
    // Runs a source for that account on the SAP system its token designates and answers as
    // sap_abap_exe's RUN does. Empty: runs are not available on this gateway.
    std::function<QString(const ReportPageRequest &request, const QString &source)> run;
};

struct StoredReport
{
    QString source;
    QString selectionPage;
};

// The stored source run for a verified request with the posted values: the output for the
// page (ReportPageView::result) or why there is none (ReportPageView::message).
struct ReportRun
{
    QString result;
    QString message;
};
ReportRun runStoredReport(const ReportPageRequest &verified, const StoredReport &stored,
                          const QMap<QString, QString> &posted, const ReportPageServices &services);

struct ReportPageAnswer
{
    int status = 200;
    QString html;
};

// The page behind the report-page address: the stored selection form, and with `run` (the form
// was posted) the stored source run with the posted values. Only the account the address names
// may see the reports of its own client.
ReportPageAnswer answerReportPage(
    const std::optional<ReportPageRequest> &request,
    const std::function<std::optional<StoredReport>(const QString &folder, const QString &name)> &load,
    const QMap<QString, QString> &posted, bool run, const QString &peer, const ReportPageServices &services);

} // namespace kivo::server
