#pragma once

#include "server/core/OperationHandler.h"
#include "server/sap/AbapEngine.h"
#include "server/sap/SapSystems.h"
#include "server/sap/SapTokens.h"

#include <functional>
#include <memory>

namespace kivo::server {

// What sap_abap_exe works with: the engine workers and the folder of the systems' databases
// (DATA/sap: db/<SID>.db dictionary and tables, programs/<SID>.db the program store).
struct AbapServices
{
    std::shared_ptr<AbapEngine> engine;
    QString sapFolder;
};

// The SAP port: "sap_logon" against the simulated systems, the token check every other SAP
// operation starts with, sap_abap_exe (RUN, CHECK, PRETTY on the ABAP engine; VIEW into the
// system's program store), and the program list, download and inbound on that store.
class SapHandler final : public OperationHandler
{
public:
    using Counter = std::function<void(const QString &client)>;

    SapHandler(QString systemsFolder, std::shared_ptr<SapTokenRegistry> tokens, Counter count,
               AbapServices abap = {});

    bool handles(const QString &operation) const override;
    QString handle(const OperationRequest &request) override;

private:
    QString logon(const OperationRequest &request);
    QString abapExe(const OperationRequest &request, const SapTokenGrant &grant);
    QString programTransfer(const OperationRequest &request, const SapTokenGrant &grant);

    SapSystemFolder m_systems;
    std::shared_ptr<SapTokenRegistry> m_tokens;
    Counter m_count;
    AbapServices m_abap;
};

} // namespace kivo::server
