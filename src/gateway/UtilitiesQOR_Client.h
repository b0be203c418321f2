#pragma once

#include "src/gateway/Transport.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/util/LogSink.h"
#include "src/util/Prompter.h"

#include <QString>

namespace kivo::gateway {

// Client routines: one SAP or repository operation each, with the workbench's log lines
// around it. `caption` is the calling screen's caption; `sap` is the signed-in account on
// the SAP port; `core` the core name ("ZQOR_CORE"). An empty address or token sends
// nothing and logs nothing.

// A sap_logon reply taken apart: field 1 the gateway's message, field 2 the token. No token
// when the reply has fewer than two "~" fields; the message then says why.
struct SapTokenReply
{
    QString message;
    QString token;
};
SapTokenReply readSapTokenReply(const GatewayResult &result);

// Logs on to SAP and returns the token. Shows the gateway's message with the token and
// logs the reply. A reply without a token field yields no token: the message is shown as
// an error ending in "Token not found !!".
QString getSAPToken(Transport &transport, LogSink &log, Prompter &prompter, const QString &caption,
                    const Endpoint &sap, const SapLogonValues &values);
// The two halves of getSAPToken for a logon that runs off the user-interface thread: whether
// the logon can be sent at all, and what the reply shows, logs and yields.
bool canRequestSapToken(const Endpoint &sap, const SapLogonValues &values);
QString acceptSapTokenReply(LogSink &log, Prompter &prompter, const QString &caption,
                            const GatewayResult &result);

GatewayResult runABAP(Transport &transport, LogSink &log, const QString &caption, const Endpoint &sap,
                      const QString &core, const QString &token, const QString &mode, const QString &name,
                      const QString &second, const QString &third, const QString &source);

GatewayResult getABAPList(Transport &transport, LogSink &log, const QString &caption, const Endpoint &sap,
                          const QString &core, const QString &token, const QString &mode,
                          const QString &pattern);

GatewayResult downloadABAP(Transport &transport, LogSink &log, const QString &caption, const Endpoint &sap,
                           const QString &core, const QString &token, const QString &mode,
                           const QString &program);

GatewayResult uploadDataToSAP(Transport &transport, LogSink &log, const QString &caption, const Endpoint &sap,
                              const QString &core, const QString &token, const QString &fileName,
                              const QString &data);

// A public library source by file name, fetched with the publisher account
// (`publisher`: the gateway address with the publisher's user and password; its argument
// is ignored, the owner is always "QOR"). Returns the decoded ABAP source.
QString downloadPublicSource(Transport &transport, const Endpoint &publisher, const QString &fileName);

} // namespace kivo::gateway
