/*
 * Routes the SAP operations of the gateway. handle counts each request and answers sap_logon
 * directly. For every other operation it first resolves the token on the first payload line to a
 * grant bound to the calling account, and answers an error without one. With a grant, sap_abap_exe
 * goes to abapExe when an engine is configured, and list, download and inbound go to
 * programTransfer when a SAP folder is set. The grant's system ID picks the per-system database
 * files, so the token decides which system an operation touches.
 */
#include "server/sap/SapHandler.h"

#include "server/sap/AbapExe.h"
#include "server/sap/AbapTransfer.h"
#include "server/sap/ProgramStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

namespace kivo::server {

namespace {

// The operations handles() claims; anything else is left to other handlers. sap_inbound is the
// only one that programTransfer reaches by falling past list and download.
const QStringList kOperations = {QStringLiteral("sap_logon"), QStringLiteral("sap_abap_exe"),
                                 QStringLiteral("sap_abap_list"), QStringLiteral("sap_abap_download"),
                                 QStringLiteral("sap_inbound")};

// Compares system numbers as integers, so "00", "0" and " 00 " all match. An empty or non-numeric
// side gives false, so such a system never matches.
bool sameNumber(const QString &a, const QString &b)
{
    bool okA = false, okB = false;
    const int x = a.trimmed().toInt(&okA);
    const int y = b.trimmed().toInt(&okB);
    return okA && okB && x == y;
}

} // namespace

SapHandler::SapHandler(QString systemsFolder, std::shared_ptr<SapTokenRegistry> tokens, Counter count,
                       AbapServices abap)
    : m_systems(std::move(systemsFolder))
    , m_tokens(std::move(tokens))
    , m_count(std::move(count))
    , m_abap(std::move(abap))
{
}

bool SapHandler::handles(const QString &operation) const
{
    return kOperations.contains(operation);
}

QString SapHandler::handle(const OperationRequest &request)
{
    // Counted before the token check, so requests that are rejected are counted too.
    if (m_count)
        m_count(request.accountClient);
    if (request.operation == u"sap_logon")
        return logon(request);

    // Every operation except logon carries the token as its first payload line; an empty token is
    // not looked up.
    const QString token = request.payloadLines.value(0).trimmed();
    const std::optional<SapTokenGrant> grant =
        token.isEmpty() ? std::nullopt : m_tokens->find(token, request.accountEmail, request.accountClient);
    if (!grant)
        return QStringLiteral("Error : the SAP token is not valid for this account (or has expired); "
                              "test the SAP connection again to get a new one\r\n");
    // sap_abap_exe without an engine, or list, download or inbound without a SAP folder, falls
    // through to the not-available answer.
    if (request.operation == u"sap_abap_exe" && m_abap.engine)
        return abapExe(request, *grant);
    if (!m_abap.sapFolder.isEmpty() && request.operation != u"sap_abap_exe")
        return programTransfer(request, *grant);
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
    if (server.isEmpty() || number.isEmpty() || sid.isEmpty() || client.isEmpty() || user.isEmpty() ||
        password.isEmpty())
        return QStringLiteral("Error : logon data incomplete (application server, system number, system ID, "
                              "client, user and password are needed)");

    bool systemFound = false;
    // Systems are read from disk again on each logon. A system counts as found once server
    // (case-insensitive), number and ID match. The loop then goes on past wrong credentials, so
    // another file for the same system with a different client or user can still match.
    for (const SapSystem &s : m_systems.load()) {
        if (s.applicationServer.compare(server, Qt::CaseInsensitive) != 0 ||
            !sameNumber(s.systemNumber, number) || s.systemId != sid)
            continue;
        systemFound = true;
        if (s.client != client || s.user != user || !verifySapPassword(s.passwordHash, password))
            continue;
        const QString token =
            m_tokens->issue({request.accountEmail, request.accountClient, s.systemId, s.client, s.user});
        // An empty token means the registry had no randomness; this answer also has no "~", so the
        // workbench takes no token.
        if (token.isEmpty())
            return QStringLiteral("Error : the gateway cannot create a token now, please try again");
        return QStringLiteral("Logon to %1 client %2 as %3 successful~%4")
            .arg(s.systemId, s.client, s.user, token);
    }
    // Tells an unknown system apart from one that was found but given a wrong client, user or
    // password.
    if (!systemFound)
        return QStringLiteral("Error : SAP system %1 (instance %2) on %3 is not reachable from this gateway")
            .arg(sid, number, server);
    return QStringLiteral("Error : client, name or password is incorrect (repeat logon)");
}

QString SapHandler::programTransfer(const OperationRequest &request, const SapTokenGrant &grant)
{
    // Each request opens a store on programs/<SID>.db of the grant's system, e.g. programs/DEV.db
    // for system DEV.
    const ProgramStore store(
        QDir(m_abap.sapFolder).filePath(QStringLiteral("programs/%1.db").arg(grant.systemId)));
    if (request.operation == u"sap_abap_list")
        return abapListReply(store, transferObjectName(request.payloadLines), grant.systemId);
    if (request.operation == u"sap_abap_download")
        return abapDownloadReply(store, transferObjectName(request.payloadLines), grant.systemId);
    return inboundReply(store, request.payloadLines, grant);
}

QString SapHandler::abapExe(const OperationRequest &request, const SapTokenGrant &grant)
{
    const AbapExeRequest exe = AbapExeRequest::fromPayload(request.payloadLines);
    const QDir sap(m_abap.sapFolder);
    // VIEW stores the source instead of running it. The name is prefixed and upper-cased, so
    // "test" becomes ZQOR_TEST, and exe.third becomes the title. ensureSchema runs first so the
    // upload works on a system that has no store yet.
    if (exe.mode == u"VIEW") {
        if (exe.name.isEmpty())
            return abapreply::error(QStringLiteral("a program name is needed to upload"));
        const ProgramStore store(sap.filePath(QStringLiteral("programs/%1.db").arg(grant.systemId)));
        if (const QString problem = store.ensureSchema(); !problem.isEmpty())
            return abapreply::error(problem);
        const QString program = QStringLiteral("ZQOR_") + exe.name.toUpper();
        bool created = false;
        // The user in the program header is the SAP user of the grant; created decides between
        // "created" and "replaced" in the answer.
        if (const QString problem =
                store.upsertSource(program, exe.third, exe.source, grant.sapUser, &created);
            !problem.isEmpty())
            return abapreply::error(problem);
        return QStringLiteral("Program %1 %2 in %3 client %4\r\n")
            .arg(program, created ? QStringLiteral("created") : QStringLiteral("replaced"), grant.systemId,
                 grant.sapClient);
    }
    if (exe.mode != u"RUN" && exe.mode != u"CHECK" && exe.mode != u"PRETTY")
        return abapreply::error(
            QStringLiteral("mode %1 is not supported (RUN, CHECK, PRETTY, VIEW)").arg(exe.mode));
    const QString database = sap.filePath(QStringLiteral("db/%1.db").arg(grant.systemId));
    // The dictionary database is only required when something is run or checked; PRETTY and an
    // empty source skip this test.
    if (exe.mode != u"PRETTY" && !exe.source.trimmed().isEmpty() && !QFileInfo::exists(database))
        return abapreply::error(
            QStringLiteral("SAP system %1 has no dictionary database").arg(grant.systemId));
    // The engine gets both the dictionary database and the program store of the grant's system.
    return runOnEngine(*m_abap.engine, database,
                       sap.filePath(QStringLiteral("programs/%1.db").arg(grant.systemId)), exe.mode,
                       exe.source);
}

} // namespace kivo::server
