#include "src/gateway/UtilitiesQOR_Client.h"

#include "src/format/Encoders.h"
#include "src/format/Sections.h"

namespace kivo::gateway {

namespace {

QString logLine(const QString &caption, const QString &text)
{
    return QLatin1Char('[') + caption + QStringLiteral("] : ") + text;
}

bool cannotSend(const Endpoint &sap, const QString &token)
{
    return sap.url.isEmpty() || token.isEmpty();
}

} // namespace

QString getSAPToken(Transport &transport, LogSink &log, Prompter &prompter, const QString &caption,
                    const Endpoint &sap, const SapLogonValues &values)
{
    if (sap.url.isEmpty() || values.applicationServer.isEmpty() || values.systemNumber.isEmpty() ||
        values.systemId.isEmpty())
        return {};
    const QString reply = sapLogon(transport, sap, values);
    const QStringList fields = reply.split(QLatin1Char('~'));
    if (fields.size() < 2) {
        const QString message = reply.isEmpty() ? QStringLiteral("No answer from the gateway") : reply;
        prompter.error(message + QStringLiteral("\r\nToken not found !!"));
        log.setLog(logLine(caption, message));
        return {};
    }
    prompter.info(fields.at(0) + QStringLiteral("\r\nToken : ") + fields.at(1));
    log.setLog(logLine(caption, reply));
    return fields.at(1);
}

QString runABAP(Transport &transport, LogSink &log, const QString &caption, const Endpoint &sap,
                const QString &core, const QString &token, const QString &mode, const QString &name,
                const QString &second, const QString &third, const QString &source)
{
    if (cannotSend(sap, token))
        return {};
    log.setLog(logLine(caption, mode + QStringLiteral(" Source Code")));
    const QString reply = sapAbapExe(transport, sap, token, core, mode, name, second, third, source);
    if (reply.contains(QLatin1String("Error")))
        log.setLog(logLine(caption, reply));
    return reply;
}

QString getABAPList(Transport &transport, LogSink &log, const QString &caption, const Endpoint &sap,
                    const QString &core, const QString &token, const QString &mode, const QString &pattern)
{
    if (cannotSend(sap, token))
        return {};
    log.setLog(logLine(caption, QStringLiteral("Get ABAP List")));
    return sapAbapList(transport, sap, token, core, mode, pattern);
}

QString downloadABAP(Transport &transport, LogSink &log, const QString &caption, const Endpoint &sap,
                     const QString &core, const QString &token, const QString &mode, const QString &program)
{
    if (cannotSend(sap, token))
        return {};
    log.setLog(logLine(caption, QStringLiteral("Download ABAP - ") + program));
    return sapAbapDownload(transport, sap, token, core, mode, program);
}

QString uploadDataToSAP(Transport &transport, LogSink &log, const QString &caption, const Endpoint &sap,
                        const QString &core, const QString &token, const QString &fileName,
                        const QString &data)
{
    if (cannotSend(sap, token))
        return {};
    log.setLog(logLine(caption, QStringLiteral("Upload data to SAP Sytem")));
    return sapInbound(transport, sap, token, core, fileName, data);
}

QString downloadPublicSource(Transport &transport, const Endpoint &publisher, const QString &fileName)
{
    Endpoint owner = publisher;
    owner.argument = QStringLiteral("QOR");
    const QString reply =
        fileDownload(transport, owner, QStringLiteral("public"), QStringLiteral("sap/source"), fileName);
    if (reply.isEmpty())
        return {};
    return format::decodeSixBit(format::readSection(QStringLiteral("SOURCE"), format::splitLines(reply)), 0);
}

} // namespace kivo::gateway
