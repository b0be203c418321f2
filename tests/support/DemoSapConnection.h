#pragma once

#include "src/gateway/CurlTransport.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/repository/SapConnectionDocument.h"
#include "tests/support/GatewayProcess.h"

#include <QDateTime>
#include <QRegularExpression>

namespace kivo::test {

// Stores the demo SAP system's logon, as the gateway printed it, as the demo user's private
// SAP connection `name`. Empty on success, otherwise what went wrong.
inline QString storeDemoSapConnection(const GatewayProcess &gateway, const QString &name)
{
    const QRegularExpression re(
        QStringLiteral("application server (\\S+), system number (\\d+), system ID (\\w+), "
                       "client (\\d+), user (\\w+), password (\\S+)"));
    const auto m = re.match(gateway.output());
    if (!m.hasMatch())
        return QStringLiteral("no demo SAP logon in the gateway's output: ") + gateway.output();
    repository::SapConnection c;
    c.applicationServer = m.captured(1);
    c.systemNumber = m.captured(2);
    c.systemId = m.captured(3);
    c.client = m.captured(4);
    c.user = m.captured(5);
    c.password = m.captured(6);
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
