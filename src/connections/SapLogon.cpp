/*
 * Builds SAP GUI command lines and WebGUI addresses from an SAP connection, checks that the needed
 * logon values are filled, and masks secrets for the log. TokenMaskingLog sits in front of another
 * LogSink: it reads each line it gets as a sap_logon reply and forwards it with any token it finds
 * masked.
 */
#include "src/connections/SapLogon.h"

#include "src/gateway/UtilitiesQOR_Client.h"
#include "src/repository/DocumentCodec.h"

#include <QProcess>

namespace kivo::connections {

namespace {

QString quoted(const QString &text)
{
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

} // namespace

ProcessStarter detachedProcessStarter()
{
    // QProcess::startDetached runs the program without a shell and returns false when it cannot
    // start it.
    return [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
}

QString sapGuiParameterText(const SapConnection &c, const QString &parameter)
{
    return QStringLiteral("start sapshcut -guiparm=") +
           quoted(c.router + c.applicationServer + QStringLiteral(" ") + c.systemNumber) +
           QStringLiteral(" -System=") + quoted(c.systemId) + QStringLiteral(" -client=") + quoted(c.client) +
           QStringLiteral(" -pw=") + quoted(c.password) + QStringLiteral(" -user=") + quoted(c.user) +
           QStringLiteral(" ") + parameter;
}

QStringList sapGuiArguments(const SapConnection &c, const QString &parameter)
{
    // Each value is its own list element, so spaces or quotes inside it never split it; the router
    // is prefixed to the server with no separator.
    QStringList arguments{QStringLiteral("start"),
                          QStringLiteral("sapshcut"),
                          QStringLiteral("-guiparm=") + c.router + c.applicationServer + QStringLiteral(" ") +
                              c.systemNumber,
                          QStringLiteral("-System=") + c.systemId,
                          QStringLiteral("-client=") + c.client,
                          QStringLiteral("-pw=") + c.password,
                          QStringLiteral("-user=") + c.user};
    QString flat = parameter;
    // Line breaks become spaces so that splitCommand reads the free text as one command line,
    // keeping its quoted parts together.
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    arguments << QProcess::splitCommand(flat);
    return arguments;
}

bool sapGuiReady(const SapConnection &c)
{
    // The router is not checked, so an empty router still counts as ready.
    return !c.applicationServer.isEmpty() && !c.systemNumber.isEmpty() && !c.systemId.isEmpty() &&
           !c.client.isEmpty() && !c.user.isEmpty() && !c.password.isEmpty();
}

QString webGuiUrl(const SapConnection &c)
{
    return c.webguiUrl + QStringLiteral("??&sap-client=") + c.client + QStringLiteral("&sap-user=") + c.user +
           QStringLiteral("&sap-password=") + c.password;
}

bool webGuiReady(const SapConnection &c)
{
    return !c.webguiUrl.isEmpty() && !c.client.isEmpty() && !c.user.isEmpty() && !c.password.isEmpty();
}

QString maskWebGuiUrl(const QString &url)
{
    static const QString key = QStringLiteral("&sap-password=");
    // Only the text after the last key is masked, through to the end of the address, where
    // webGuiUrl puts the password.
    const int at = url.lastIndexOf(key);
    if (at < 0)
        return url;
    return url.left(at + key.size()) + repository::maskSecret(url.mid(at + key.size()));
}

bool logonReady(const QString &objectName, const SapConnection &c)
{
    return !objectName.isEmpty() && sapGuiReady(c);
}

QString TokenMaskingLog::mask(const QString &line, const QString &caption)
{
    const QString prefix = QLatin1Char('[') + caption + QStringLiteral("] : ");
    // The caption prefix is removed so the reply can be parsed; a line without the prefix is
    // parsed whole.
    const QString reply = line.startsWith(prefix) ? line.mid(prefix.size()) : line;
    const QString token = gateway::readSapTokenReply(gateway::GatewayResult::reply(reply)).token;
    if (token.isEmpty())
        return line;
    QString masked = line;
    // Every occurrence of the token is replaced, wherever it appears in the line.
    return masked.replace(token, repository::maskSecret(token));
}

void TokenMaskingLog::setLog(const QString &text)
{
    m_target.setLog(mask(text, m_caption));
}

} // namespace kivo::connections
