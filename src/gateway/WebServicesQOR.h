#pragma once

#include "src/gateway/GatewayResult.h"
#include "src/gateway/Transport.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kivo::gateway {

// Where a gateway operation goes and who sends it: the address (e.g. "http://host:9900"),
// the argument after the operation word (nearly always the signed-in client) and the
// user and password of the Basic "Authorization" header.
struct Endpoint
{
    QString url;
    QString argument;
    QString user;
    QString password;
};

using FormFields = QList<QPair<QString, QString>>;

// --- request layer -------------------------------------------------------------------------

// Form posts and web-site fetches: 5000 ms to connect and 5000 ms more for the response.
constexpr int kFormConnectTimeoutMs = 5000;
constexpr int kFormResponseTimeoutMs = 5000;

// The reply body as text by the charset its content type declares (UTF-8 when none or
// unknown). "windows-1252" is read through the host code page table.
QString decodeReplyBody(const QByteArray &body, const QByteArray &contentType);
// Removes leading and trailing characters with codes 0 to 32.
QString trimControls(const QString &text);
// "Basic " + Base64 of user ":" password, always one line.
QByteArray basicAuthorization(const QString &user, const QString &password);
// Name=value pairs as an HTML form sends them: UTF-8, "+" for blanks, "&" between pairs.
QByteArray formUrlEncode(const FormFields &fields);

// Frames "qor_data/<operation>/<argument>" CR LF <payload>, posts it with the gateway
// headers and returns the reply trimmed of control characters. Not sent when the url is empty.
GatewayResult postGateway(Transport &transport, const Endpoint &endpoint, const QString &operation,
                          const QString &payloadText);
// Url-encoded form post (5000 ms connect / response). A transport failure is a
// TransportError whose error the caller shows.
GatewayResult postForm(Transport &transport, const QString &url, const FormFields &fields);
// Web-site fetch: blanks in the url become "%20"; empty form post. An HTTP error status is
// a TransportError too: the site's error page is not the file.
GatewayResult fetchWebText(Transport &transport, const QString &url);
GatewayResult fetchWebRaw(Transport &transport, const QString &url);

// --- operations (each checks its required values: an empty one sends nothing) -------------

GatewayResult userChangePassword(Transport &t, const Endpoint &e, const QString &newPassword);
GatewayResult getInfoHitsTotal(Transport &t, const Endpoint &e);
GatewayResult gatewayLogon(Transport &t, const Endpoint &e);
GatewayResult libDownload(Transport &t, const Endpoint &e, const QString &fileName);
GatewayResult fileList(Transport &t, const Endpoint &e, const QString &location, const QString &folder);
GatewayResult fileCheck(Transport &t, const Endpoint &e, const QString &location, const QString &folder,
                        const QString &fileName);
GatewayResult fileUpload(Transport &t, const Endpoint &e, const QString &location, const QString &folder,
                         const QString &fileName, const QString &documentText);
// e.argument is the owner: the signed-in client, or "QOR" for the public library sources.
GatewayResult fileDownload(Transport &t, const Endpoint &e, const QString &location, const QString &folder,
                           const QString &fileName);
GatewayResult fileDelete(Transport &t, const Endpoint &e, const QString &location, const QString &folder,
                         const QString &fileName);

struct SapLogonValues
{
    QString applicationServer;
    QString systemNumber;
    QString systemId;
    QString router;
    QString sapClient;
    QString sapUser;
    QString sapPassword;
};
GatewayResult sapLogon(Transport &t, const Endpoint &e, const SapLogonValues &values);
GatewayResult sapAbapExe(Transport &t, const Endpoint &e, const QString &token, const QString &core,
                         const QString &mode, const QString &name, const QString &second,
                         const QString &third, const QString &source);
GatewayResult sapAbapList(Transport &t, const Endpoint &e, const QString &token, const QString &core,
                          const QString &mode, const QString &pattern);
GatewayResult sapAbapDownload(Transport &t, const Endpoint &e, const QString &token, const QString &core,
                              const QString &mode, const QString &program);
GatewayResult sapInbound(Transport &t, const Endpoint &e, const QString &token, const QString &core,
                         const QString &fileName, const QString &dataText);
GatewayResult sqlLogon(Transport &t, const Endpoint &e, const QString &connectionString);
GatewayResult sqlExe(Transport &t, const Endpoint &e, const QString &connectionString,
                     const QString &statement, const QString &columnSeparator);
// A gateway reply kept as bytes: results of a million records are not held twice.
struct RawGatewayReply
{
    ReplyStatus status = ReplyStatus::NotSent;
    QByteArray body; // UTF-8, untrimmed; empty unless status is Replied
    QString error;   // why no reply came back, when status is TransportError

    bool replied() const { return status == ReplyStatus::Replied; }
};
// sql_exe as above, the reply's bytes as they came (converted to UTF-8 when its content type
// names another character set).
RawGatewayReply sqlExeRaw(Transport &t, const Endpoint &e, const QString &connectionString,
                          const QString &statement, const QString &columnSeparator);
// The statement once per row, each row's values bound to its parameter markers ("?") in
// order, as one transaction on the gateway: "Success : N row(s) affected" or an error for the
// whole request. Values never become part of the statement text. No rows: nothing is sent.
GatewayResult sqlExeRows(Transport &t, const Endpoint &e, const QString &connectionString,
                         const QString &statement, const QList<QStringList> &rows);
// A row as sqlExeRows sends it: each value Base64 of its UTF-8 bytes followed by "~".
QString parameterRowLine(const QStringList &values);

// --- report-page uploads (form posts) --------------------------------------------------------

GatewayResult postSourceReport(Transport &t, const QString &url, const QString &hostName,
                               const QString &clientFolder, const QString &objectName, const QString &source,
                               const QString &selectionPage);
GatewayResult postDesignReport(Transport &t, const QString &url, const QString &hostName,
                               const QString &folder, const QString &fileName, const QString &content);

} // namespace kivo::gateway
