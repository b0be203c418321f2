#pragma once

#include "src/gateway/CurlTransport.h"
#include "src/gateway/UtilitiesQOR_Client.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/repository/SapConnectionDocument.h"
#include "tests/support/GatewayProcess.h"
#include "tests/support/SessionFixture.h"

#include <QDateTime>

namespace kivo::test {

// What signing in as the gateway's demo user leaves behind.
inline SignedInAccount demoUserAccount(const GatewayProcess &gateway)
{
    const GatewayAccount user = gateway.demoUser();
    return signedInAccount(gateway.host(), user.client, user.email, user.password);
}

// The demo user's endpoint on the SAP port.
inline gateway::Endpoint demoSapEndpoint(const GatewayProcess &gateway)
{
    gateway::Endpoint sap = gateway.endpointFor(gateway.demoUser());
    sap.url = gateway.sapUrl();
    return sap;
}

// Logs on to the demo SAP system with the logon the gateway printed; the token, empty when
// there was none.
inline QString demoSapToken(const GatewayProcess &gateway, gateway::Transport &transport)
{
    return gateway::readSapTokenReply(
               gateway::sapLogon(transport, demoSapEndpoint(gateway), gateway.demoSapLogon()))
        .token;
}

// The demo SAP logon as an SAP connection.
inline repository::SapConnection demoSapConnection(const GatewayProcess &gateway)
{
    const gateway::SapLogonValues logon = gateway.demoSapLogon();
    repository::SapConnection c;
    c.applicationServer = logon.applicationServer;
    c.systemNumber = logon.systemNumber;
    c.systemId = logon.systemId;
    c.client = logon.sapClient;
    c.user = logon.sapUser;
    c.password = logon.sapPassword;
    return c;
}

// Stores the demo SAP system's logon, as the gateway printed it, as the demo user's private
// SAP connection `name`. Empty on success, otherwise what went wrong.
inline QString storeDemoSapConnection(const GatewayProcess &gateway, const QString &name)
{
    const repository::SapConnection c = demoSapConnection(gateway);
    if (c.user.isEmpty())
        return QStringLiteral("no demo SAP logon in the gateway's output: ") + gateway.output();
    const GatewayAccount user = gateway.demoUser();
    const QString document = repository::SapConnectionDocument::prepareFile(
        {}, {user.email, QDateTime::currentDateTime(), QStringLiteral("127.0.0.1"), QStringLiteral("pc")}, c);
    gateway::CurlTransport http;
    const QString saved =
        gateway::fileUpload(http, gateway.endpointFor(user), QStringLiteral("private"),
                            QStringLiteral("sap\\connection"), name + QStringLiteral(".sapc"), document)
            .text;
    return saved.startsWith(QStringLiteral("File saved")) ? QString() : saved;
}

} // namespace kivo::test
