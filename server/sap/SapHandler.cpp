#include "server/sap/SapHandler.h"

namespace kivo::server {

namespace {

const QStringList kOperations = {QStringLiteral("sap_logon"), QStringLiteral("sap_abap_exe"),
                                 QStringLiteral("sap_abap_list"), QStringLiteral("sap_abap_download"),
                                 QStringLiteral("sap_inbound")};

bool sameNumber(const QString &a, const QString &b)
{
    bool okA = false, okB = false;
    const int x = a.trimmed().toInt(&okA);
    const int y = b.trimmed().toInt(&okB);
    return okA && okB && x == y;
}

} // namespace

SapHandler::SapHandler(QString systemsFolder, std::shared_ptr<SapTokenRegistry> tokens, Counter count)
    : m_systems(std::move(systemsFolder))
    , m_tokens(std::move(tokens))
    , m_count(std::move(count))
{
}

bool SapHandler::handles(const QString &operation) const
{
    return kOperations.contains(operation);
}

QString SapHandler::handle(const OperationRequest &request)
{
    if (m_count)
        m_count(request.accountClient);
    if (request.operation == u"sap_logon")
        return logon(request);

    const QString token = request.payloadLines.value(0).trimmed();
    if (token.isEmpty() || !m_tokens->find(token, request.accountEmail, request.accountClient))
        return QStringLiteral("Error : the SAP token is not valid for this account (or has expired); "
                              "test the SAP connection again to get a new one\r\n");
    return QStringLiteral("Error : %1 is not available on this gateway yet\r\n").arg(request.operation);
}

// Payload: application server, system number, system ID, router, SAP client, user, password.
// A wrong logon answers a message without "~", so the workbench takes no token from it.
QString SapHandler::logon(const OperationRequest &request)
{
    const QStringList &p = request.payloadLines;
    const QString server = p.value(0).trimmed();
    const QString number = p.value(1).trimmed();
    const QString sid = p.value(2).trimmed().toUpper();
    const QString client = p.value(4).trimmed();
    const QString user = p.value(5).trimmed().toUpper();
    const QString password = p.value(6);
    if (server.isEmpty() || number.isEmpty() || sid.isEmpty() || client.isEmpty() || user.isEmpty()
        || password.isEmpty())
        return QStringLiteral("Error : logon data incomplete (application server, system number, system ID, "
                              "client, user and password are needed)");

    bool systemFound = false;
    for (const SapSystem &s : m_systems.load()) {
        if (s.applicationServer.compare(server, Qt::CaseInsensitive) != 0 || !sameNumber(s.systemNumber, number)
            || s.systemId != sid)
            continue;
        systemFound = true;
        if (s.client != client || s.user != user || !verifySapPassword(s.passwordHash, password))
            continue;
        const QString token = m_tokens->issue({request.accountEmail, request.accountClient, s.systemId, s.client,
                                               s.user});
        if (token.isEmpty())
            return QStringLiteral("Error : the gateway cannot create a token now, please try again");
        return QStringLiteral("Logon to %1 client %2 as %3 successful~%4").arg(s.systemId, s.client, s.user, token);
    }
    if (!systemFound)
        return QStringLiteral("Error : SAP system %1 (instance %2) on %3 is not reachable from this gateway")
            .arg(sid, number, server);
    return QStringLiteral("Error : client, name or password is incorrect (repeat logon)");
}

} // namespace kivo::server
