/*
 * Wraps single gateway operations with the workbench's log lines and, for the SAP logon, user
 * prompts. Each SAP routine checks that the address and the token are set; if either is empty it
 * returns a default GatewayResult and neither logs nor sends. Otherwise it logs one caption line,
 * calls the matching operation and returns its result unchanged. The logon is split into a
 * precondition check, the sapLogon request and acceptSapTokenReply, which parses the
 * "message~token" reply, shows it and logs it; getSAPToken runs all three in that order on the
 * calling thread.
 */
#include "src/gateway/UtilitiesQOR_Client.h"

#include "src/format/Encoders.h"
#include "src/format/Sections.h"

namespace kivo::gateway {

namespace {

// Only the address and the token are checked here; the operation called afterwards also checks the
// account's user and password.
bool cannotSend(const Endpoint &sap, const QString &token)
{
    return sap.url.isEmpty() || token.isEmpty();
}

} // namespace

SapTokenReply readSapTokenReply(const GatewayResult &result)
{
    // Example: "Logged on~ABC" gives message "Logged on" and token "ABC"; fields past the second
    // are ignored; "Failed" alone gives message "Failed" and no token; empty text gives "No answer
    // from the gateway".
    const QStringList fields = result.text.split(QLatin1Char('~'));
    if (fields.size() < 2)
        return {result.text.isEmpty() ? QStringLiteral("No answer from the gateway") : result.text, {}};
    return {fields.at(0), fields.at(1)};
}

bool canRequestSapToken(const Endpoint &sap, const SapLogonValues &values)
{
    // Client, SAP user and SAP password are not checked here, so sapLogon can still send nothing
    // after this returns true.
    return !sap.url.isEmpty() && !values.applicationServer.isEmpty() && !values.systemNumber.isEmpty() &&
           !values.systemId.isEmpty();
}

QString acceptSapTokenReply(LogSink &log, Prompter &prompter, const QString &caption,
                            const GatewayResult &result)
{
    const SapTokenReply reply = readSapTokenReply(result);
    // A reply like "Denied~" splits into two fields with an empty token and also takes this path.
    if (reply.token.isEmpty()) {
        prompter.error(reply.message + QStringLiteral("\r\nToken not found !!"));
        // On failure only the message is logged; on success the whole reply text is.
        log.log(caption, reply.message);
        return {};
    }
    prompter.info(reply.message + QStringLiteral("\r\nToken : ") + reply.token);
    log.log(caption, result.text);
    return reply.token;
}

QString getSAPToken(Transport &transport, LogSink &log, Prompter &prompter, const QString &caption,
                    const Endpoint &sap, const SapLogonValues &values)
{
    if (!canRequestSapToken(sap, values))
        return {};
    return acceptSapTokenReply(log, prompter, caption, sapLogon(transport, sap, values));
}

GatewayResult runABAP(Transport &transport, LogSink &log, const QString &caption, const Endpoint &sap,
                      const QString &core, const QString &token, const QString &mode, const QString &name,
                      const QString &second, const QString &third, const QString &source)
{
    if (cannotSend(sap, token))
        return {};
    log.log(caption, mode + QStringLiteral(" Source Code"));
    GatewayResult result = sapAbapExe(transport, sap, token, core, mode, name, second, third, source);
    // The match is case-sensitive and anywhere in the text; replies without "Error" are not
    // logged.
    if (result.text.contains(QLatin1String("Error")))
        log.log(caption, result.text);
    return result;
}

GatewayResult getABAPList(Transport &transport, LogSink &log, const QString &caption, const Endpoint &sap,
                          const QString &core, const QString &token, const QString &mode,
                          const QString &pattern)
{
    if (cannotSend(sap, token))
        return {};
    log.log(caption, QStringLiteral("Get ABAP List"));
    return sapAbapList(transport, sap, token, core, mode, pattern);
}

GatewayResult downloadABAP(Transport &transport, LogSink &log, const QString &caption, const Endpoint &sap,
                           const QString &core, const QString &token, const QString &mode,
                           const QString &program)
{
    if (cannotSend(sap, token))
        return {};
    log.log(caption, QStringLiteral("Download ABAP - ") + program);
    return sapAbapDownload(transport, sap, token, core, mode, program);
}

GatewayResult uploadDataToSAP(Transport &transport, LogSink &log, const QString &caption, const Endpoint &sap,
                              const QString &core, const QString &token, const QString &fileName,
                              const QString &data)
{
    if (cannotSend(sap, token))
        return {};
    log.log(caption, QStringLiteral("Upload data to SAP Sytem"));
    return sapInbound(transport, sap, token, core, fileName, data);
}

QString downloadPublicSource(Transport &transport, const Endpoint &publisher, const QString &fileName)
{
    Endpoint owner = publisher;
    // The copy leaves the caller's endpoint argument untouched while the owner is forced.
    owner.argument = QStringLiteral("QOR");
    const QString reply =
        fileDownload(transport, owner, QStringLiteral("public"), QStringLiteral("sap/source"), fileName).text;
    // An empty reply text returns an empty string without looking for the SOURCE section.
    if (reply.isEmpty())
        return {};
    return format::decodeSixBit(format::readSection(QStringLiteral("SOURCE"), format::splitLines(reply)), 0);
}

} // namespace kivo::gateway
