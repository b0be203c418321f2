/*
 * Builds and sends the gateway's requests and decodes their replies. Each operation checks its
 * required values, returning a default GatewayResult without sending when one is empty, then joins
 * its payload lines with CR LF and calls postGateway. postGateway frames
 * "qor_data/<operation>/<argument>", posts it with Basic authorization through the Transport,
 * decodes the body by its declared charset and trims control characters from both ends. Form posts
 * and web-site fetches use a url-encoded body, no authorization and the 5000 + 5000 ms limits.
 * sqlExeRaw shares the framing but keeps the reply as UTF-8 bytes.
 */
#include "src/gateway/WebServicesQOR.h"

#include "src/format/Codepage1252.h"
#include "src/format/Encoders.h"

#include <QStringDecoder>

namespace kivo::gateway {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Payload lines joined with CR LF; some operations end their payload with one more.
QString payload(const QStringList &lines, bool endWithCrLf = false)
{
    // Example: payload({"a", "b"}, true) gives "a\r\nb\r\n"; an empty value still yields its own
    // empty line, so later positions keep their place.
    QString text = lines.join(kCrLf);
    if (endWithCrLf)
        text += kCrLf;
    return text;
}

// Stops at the first empty value; an empty list gives false.
bool anyEmpty(std::initializer_list<const QString *> values)
{
    for (const QString *v : values)
        if (v->isEmpty())
            return true;
    return false;
}

// SAP and SQL operations need the account's credentials as well as the address.
bool missingAccount(const Endpoint &e)
{
    return anyEmpty({&e.url, &e.user, &e.password});
}

QString dashWhenEmpty(const QString &value)
{
    // Every position in the payload then carries text even when the caller has none.
    return value.isEmpty() ? QStringLiteral("-") : value;
}

QByteArray charsetOf(const QByteArray &contentType)
{
    // Example: "text/plain; Charset=\"UTF-8\"" gives "utf-8"; the first charset parameter wins,
    // its name matches in any case, and "charset=" with no value is skipped because the part must
    // be longer than 8 bytes.
    for (const QByteArray &param : contentType.split(';')) {
        const QByteArray p = param.trimmed();
        if (p.size() > 8 && p.left(8).toLower() == "charset=") {
            QByteArray value = p.mid(8).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value.toLower();
        }
    }
    return {};
}

HttpReply postFormRequest(Transport &transport, const QString &url, const QByteArray &body)
{
    HttpRequest request;
    request.url = url;
    // Form posts carry no Authorization header, unlike gateway requests.
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded;charset=utf-8;"},
                       {"Accept-Charset", "ISO-8859-1"},
                       {"Accept-Encoding", "UTF-8"}};
    request.body = body;
    request.connectTimeoutMs = kFormConnectTimeoutMs;
    // The total limit is the sum, 10000 ms, so the connect phase cannot use up the response time.
    request.totalTimeoutMs = kFormConnectTimeoutMs + kFormResponseTimeoutMs;
    return transport.post(request);
}

// A form post or site fetch that got no reply, in the words the user is shown.
GatewayResult noReply(const HttpReply &reply, const QString &url)
{
    // When the transport gave no words of its own, the user sees "Could not reach " followed by
    // the url.
    return GatewayResult::transportError(reply.error.isEmpty() ? QStringLiteral("Could not reach ") + url
                                                               : reply.error);
}

QString webSiteUrl(const QString &url)
{
    QString fixed = url;
    // Only blanks are escaped; every other character of the url is sent as given.
    return fixed.replace(QLatin1Char(' '), QLatin1String("%20"));
}

} // namespace

QString decodeReplyBody(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    // These three names go through the host table rather than QStringDecoder.
    if (charset == "windows-1252" || charset == "cp1252" || charset == "x-cp1252")
        return format::fromCodepage1252(body);
    if (!charset.isEmpty()) {
        // Stateless keeps no decoder state between calls; a name Qt does not know makes the
        // decoder invalid and falls through to UTF-8.
        QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

QString trimControls(const QString &text)
{
    // Compares UTF-16 code units, so space, tab, CR, LF and NUL are all removed, but only at the
    // ends. Example: " \r\nOK\r\n" gives "OK"; text of only such characters gives an empty string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QByteArray basicAuthorization(const QString &user, const QString &password)
{
    // Example: user "a" and password "b" give "Basic YTpi"; QByteArray::toBase64 adds no line
    // breaks.
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

QByteArray formUrlEncode(const FormFields &fields)
{
    // Upper-case digits for the %XX escapes of each UTF-8 byte.
    static constexpr char hex[] = "0123456789ABCDEF";
    auto encode = [](const QString &text, QByteArray &out) {
        for (const char ch : text.toUtf8()) {
            const auto c = static_cast<unsigned char>(ch);
            // Letters, digits and "*-._" pass unchanged; "a b&c" becomes "a+b%26c".
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
                c == '-' || c == '.' || c == '_') {
                out += char(c);
            } else if (c == ' ') {
                out += '+';
            } else {
                out += '%';
                // High nibble first: the byte 0xC3 of "é" writes "C", then "3".
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
    };
    QByteArray body;
    for (const auto &[name, value] : fields) {
        // Every pair appends at least "=", so "&" falls only between pairs; no fields give an
        // empty body.
        if (!body.isEmpty())
            body += '&';
        encode(name, body);
        body += '=';
        encode(value, body);
    }
    return body;
}

namespace {

HttpReply sendGatewayRequest(Transport &transport, const Endpoint &endpoint, const QString &operation,
                             const QString &payloadText)
{
    // Example: operation "qor_logon", argument "C1" and payload "KIVO" give
    // "qor_data/qor_logon/C1\r\nKIVO", sent as UTF-8.
    const QString body =
        QStringLiteral("qor_data/") + operation + QLatin1Char('/') + endpoint.argument + kCrLf + payloadText;
    // Gateway requests set no limits of their own: the transport's defaults apply.
    HttpRequest request;
    request.url = endpoint.url;
    request.headers = {{"Content-Type", "text/plain;charset=utf-8;"},
                       {"Accept-Charset", "ISO-8859-1"},
                       {"Accept-Encoding", "UTF-8"},
                       {"Authorization", basicAuthorization(endpoint.user, endpoint.password)}};
    request.body = body.toUtf8();
    return transport.post(request);
}

} // namespace

GatewayResult postGateway(Transport &transport, const Endpoint &endpoint, const QString &operation,
                          const QString &payloadText)
{
    // Only the address is checked here; user and password checks belong to each operation.
    if (endpoint.url.isEmpty())
        return {};
    const HttpReply reply = sendGatewayRequest(transport, endpoint, operation, payloadText);
    if (!reply.ok())
        return GatewayResult::transportError(reply.error);
    // Decoding happens before trimming, so the trim sees characters rather than bytes.
    return GatewayResult::reply(trimControls(decodeReplyBody(reply.body, reply.contentType)));
}

GatewayResult postForm(Transport &transport, const QString &url, const FormFields &fields)
{
    const HttpReply reply = postFormRequest(transport, url, formUrlEncode(fields));
    if (!reply.ok())
        return noReply(reply, url);
    // Form replies are not trimmed, and an HTTP error status still counts as a reply here.
    return GatewayResult::reply(decodeReplyBody(reply.body, reply.contentType));
}

namespace {

// A web-site file the site does not have comes back as an HTML error page: that is no
// defaults or version text, and showing it would put raw HTML in front of the user.
template <typename Decode> GatewayResult fetchWebFile(Transport &transport, const QString &url, Decode decode)
{
    // Posts an empty form body to the escaped address; the decode argument picks how the bytes
    // become text.
    const QString address = webSiteUrl(url);
    const HttpReply reply = postFormRequest(transport, address, {});
    if (!reply.ok())
        return noReply(reply, address);
    // Example: a missing file gives "The web site answered HTTP 404 for <address>" instead of the
    // site's error page.
    if (reply.httpCode >= 400)
        return GatewayResult::transportError(
            QStringLiteral("The web site answered HTTP %1 for %2").arg(reply.httpCode).arg(address));
    return GatewayResult::reply(decode(reply));
}

} // namespace

GatewayResult fetchWebText(Transport &transport, const QString &url)
{
    return fetchWebFile(transport, url, [](const HttpReply &reply) {
        return decodeReplyBody(reply.body, reply.contentType);
    });
}

GatewayResult fetchWebRaw(Transport &transport, const QString &url)
{
    // Ignores any declared charset and always reads the bytes through the host code-page table.
    return fetchWebFile(transport, url,
                        [](const HttpReply &reply) { return format::fromCodepage1252(reply.body); });
}

// --- operations ----------------------------------------------------------------------------

GatewayResult userChangePassword(Transport &t, const Endpoint &e, const QString &newPassword)
{
    // Two lines, "KIVO" then the encoded password, with no CR LF after the last.
    return postGateway(t, e, QStringLiteral("qor_user_change_password"),
                       payload({QStringLiteral("KIVO"), format::encodeBase64Passes(newPassword, 1)}));
}

GatewayResult getInfoHitsTotal(Transport &t, const Endpoint &e)
{
    return postGateway(t, e, QStringLiteral("qor_get_info_hits_total"), QStringLiteral("KIVO"));
}

GatewayResult gatewayLogon(Transport &t, const Endpoint &e)
{
    return postGateway(t, e, QStringLiteral("qor_logon"), QStringLiteral("KIVO"));
}

GatewayResult libDownload(Transport &t, const Endpoint &e, const QString &fileName)
{
    // The payload is the file name alone, without a trailing CR LF.
    if (fileName.isEmpty())
        return {};
    return postGateway(t, e, QStringLiteral("qor_lib_download"), fileName);
}

GatewayResult fileList(Transport &t, const Endpoint &e, const QString &location, const QString &folder)
{
    if (folder.isEmpty())
        return {};
    // The location is joined to the operation word: location "public" posts
    // "qor_file_list-public".
    return postGateway(t, e, QStringLiteral("qor_file_list-") + location, payload({folder}, true));
}

GatewayResult fileCheck(Transport &t, const Endpoint &e, const QString &location, const QString &folder,
                        const QString &fileName)
{
    if (anyEmpty({&folder, &fileName}))
        return {};
    return postGateway(t, e, QStringLiteral("qor_file_check-") + location, payload({folder, fileName}, true));
}

GatewayResult fileUpload(Transport &t, const Endpoint &e, const QString &location, const QString &folder,
                         const QString &fileName, const QString &documentText)
{
    // The document text is the last line and may hold line breaks of its own; one CR LF follows
    // it.
    if (anyEmpty({&folder, &fileName, &documentText}))
        return {};
    return postGateway(t, e, QStringLiteral("qor_file_upload-") + location,
                       payload({folder, fileName, documentText}, true));
}

GatewayResult fileDownload(Transport &t, const Endpoint &e, const QString &location, const QString &folder,
                           const QString &fileName)
{
    if (anyEmpty({&folder, &fileName}))
        return {};
    return postGateway(t, e, QStringLiteral("qor_file_download-") + location,
                       payload({folder, fileName}, true));
}

GatewayResult fileDelete(Transport &t, const Endpoint &e, const QString &location, const QString &folder,
                         const QString &fileName)
{
    if (anyEmpty({&folder, &fileName}))
        return {};
    return postGateway(t, e, QStringLiteral("qor_file_delete-") + location,
                       payload({folder, fileName}, true));
}

GatewayResult sapLogon(Transport &t, const Endpoint &e, const SapLogonValues &v)
{
    // The router is the only logon value allowed to be empty; it still keeps its own line in the
    // fixed seven-line order.
    if (missingAccount(e) || anyEmpty({&v.applicationServer, &v.systemNumber, &v.systemId, &v.sapClient,
                                       &v.sapUser, &v.sapPassword}))
        return {};
    return postGateway(t, e, QStringLiteral("sap_logon"),
                       payload({v.applicationServer, v.systemNumber, v.systemId, v.router, v.sapClient,
                                v.sapUser, v.sapPassword}));
}

GatewayResult sapAbapExe(Transport &t, const Endpoint &e, const QString &token, const QString &core,
                         const QString &mode, const QString &name, const QString &second,
                         const QString &third, const QString &source)
{
    // Nine lines: token, core, upper-cased mode, "REALTIME", name, second and third with "-" for
    // empty, a fixed "-", then the source. The core is not checked and may be empty.
    if (missingAccount(e) || anyEmpty({&token, &source}))
        return {};
    return postGateway(t, e, QStringLiteral("sap_abap_exe"),
                       payload({token, core, mode.toUpper(), QStringLiteral("REALTIME"), dashWhenEmpty(name),
                                dashWhenEmpty(second), dashWhenEmpty(third), QStringLiteral("-"), source}));
}

namespace {

// List and download share their layout: the object (a name pattern or a program) closes
// with "~" and a line break.
GatewayResult sapObjectRequest(Transport &t, const Endpoint &e, const QString &operation,
                               const QString &token, const QString &core, const QString &mode,
                               const QString &object)
{
    // The object is not checked: an empty pattern sends a line holding just "~".
    if (missingAccount(e) || token.isEmpty())
        return {};
    return postGateway(
        t, e, operation,
        payload({token, core, mode.toUpper(), QStringLiteral("REALTIME"), object + QLatin1Char('~')}, true));
}

} // namespace

GatewayResult sapAbapList(Transport &t, const Endpoint &e, const QString &token, const QString &core,
                          const QString &mode, const QString &pattern)
{
    return sapObjectRequest(t, e, QStringLiteral("sap_abap_list"), token, core, mode, pattern);
}

GatewayResult sapAbapDownload(Transport &t, const Endpoint &e, const QString &token, const QString &core,
                              const QString &mode, const QString &program)
{
    return sapObjectRequest(t, e, QStringLiteral("sap_abap_download"), token, core, mode, program);
}

GatewayResult sapInbound(Transport &t, const Endpoint &e, const QString &token, const QString &core,
                         const QString &fileName, const QString &dataText)
{
    if (missingAccount(e) || token.isEmpty())
        return {};
    // The file name is sent twice, first with "~"; the two empty QStrings become two empty lines
    // between them, and the mode is always "INBOUND".
    return postGateway(t, e, QStringLiteral("sap_inbound"),
                       payload({token, core, QStringLiteral("INBOUND"), QStringLiteral("REALTIME"),
                                fileName + QLatin1Char('~'), QString(), QString(), fileName, dataText}));
}

GatewayResult sqlLogon(Transport &t, const Endpoint &e, const QString &connectionString)
{
    if (missingAccount(e) || connectionString.isEmpty())
        return {};
    // A single line holding the encoded connection string, with no trailing CR LF.
    return postGateway(t, e, QStringLiteral("sql_logon"), format::encodeSixBit(connectionString, 1));
}

namespace {

QString sqlExePayload(const QString &connectionString, const QString &statement,
                      const QString &columnSeparator)
{
    // The column separator is sent as given and is not checked, so it may be an empty line.
    return payload(
        {format::encodeSixBit(connectionString, 1), format::encodeSixBit(statement, 0), columnSeparator});
}

} // namespace

GatewayResult sqlExe(Transport &t, const Endpoint &e, const QString &connectionString,
                     const QString &statement, const QString &columnSeparator)
{
    if (missingAccount(e) || anyEmpty({&connectionString, &statement}))
        return {};
    return postGateway(t, e, QStringLiteral("sql_exe"),
                       sqlExePayload(connectionString, statement, columnSeparator));
}

RawGatewayReply sqlExeRaw(Transport &t, const Endpoint &e, const QString &connectionString,
                          const QString &statement, const QString &columnSeparator)
{
    RawGatewayReply raw;
    // Failed checks leave the default NotSent status and an empty body.
    if (missingAccount(e) || anyEmpty({&connectionString, &statement}))
        return raw;
    HttpReply reply = sendGatewayRequest(t, e, QStringLiteral("sql_exe"),
                                         sqlExePayload(connectionString, statement, columnSeparator));
    if (!reply.ok()) {
        raw.status = ReplyStatus::TransportError;
        raw.error = reply.error;
        return raw;
    }
    raw.status = ReplyStatus::Replied;
    const QByteArray charset = charsetOf(reply.contentType);
    // Bytes already in UTF-8 are moved rather than converted, so a large reply is not copied;
    // reply is non-const for this.
    if (charset.isEmpty() || charset == "utf-8" || charset == "utf8")
        raw.body = std::move(reply.body);
    else
        raw.body = decodeReplyBody(reply.body, reply.contentType).toUtf8();
    return raw;
}

QString parameterRowLine(const QStringList &values)
{
    QString line;
    for (const QString &value : values)
        line += QString::fromLatin1(value.toUtf8().toBase64()) + QLatin1Char('~');
    return line;
}

GatewayResult sqlExeRows(Transport &t, const Endpoint &e, const QString &connectionString,
                         const QString &statement, const QList<QStringList> &rows)
{
    if (missingAccount(e) || anyEmpty({&connectionString, &statement}) || rows.isEmpty())
        return {};
    // The third line is a fixed ";" where sqlExe sends the caller's column separator.
    QStringList lines = {format::encodeSixBit(connectionString, 1), format::encodeSixBit(statement, 0),
                         QStringLiteral(";")};
    lines.reserve(lines.size() + rows.size());
    // One line per row, with no CR LF after the last.
    for (const QStringList &row : rows)
        lines << parameterRowLine(row);
    return postGateway(t, e, QStringLiteral("sql_exe"), payload(lines));
}

// --- report-page uploads -------------------------------------------------------------------

namespace {

// The three fields every report-page upload starts with.
FormFields reportTarget(const QString &hostName, const QString &folder, const QString &fileName)
{
    // Every report upload starts with host name, folder and file name in this order.
    return {{QStringLiteral("qor_hostname"), hostName},
            {QStringLiteral("qor_folder"), folder},
            {QStringLiteral("qor_file_name"), fileName}};
}

} // namespace

GatewayResult postSourceReport(Transport &t, const QString &url, const QString &hostName,
                               const QString &clientFolder, const QString &objectName, const QString &source,
                               const QString &selectionPage)
{
    FormFields fields = reportTarget(hostName, clientFolder, objectName);
    // The report url is the caller's, not a gateway endpoint, so no Authorization header is sent;
    // "abap" is always "test".
    fields << qMakePair(QStringLiteral("abap"), QStringLiteral("test"))
           << qMakePair(QStringLiteral("sourcecode"), format::encodeBase64Passes(source, 0))
           << qMakePair(QStringLiteral("selection"), format::encodeBase64Passes(selectionPage, 0));
    return postForm(t, url, fields);
}

GatewayResult postDesignReport(Transport &t, const QString &url, const QString &hostName,
                               const QString &folder, const QString &fileName, const QString &content)
{
    FormFields fields = reportTarget(hostName, folder, fileName);
    // Only the content field follows the three target fields.
    fields << qMakePair(QStringLiteral("content"), format::encodeBase64Passes(content, 0));
    return postForm(t, url, fields);
}

} // namespace kivo::gateway
