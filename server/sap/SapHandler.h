#pragma once

#include "server/core/OperationHandler.h"
#include "server/sap/SapSystems.h"
#include "server/sap/SapTokens.h"

#include <functional>
#include <memory>

namespace kivo::server {

// The SAP port: "sap_logon" against the simulated systems, and the token check every other
// SAP operation starts with. Programs (list, download, inbound, VIEW/CHECK/RUN) come later;
// until then those operations answer an error text once the token is accepted.
class SapHandler final : public OperationHandler
{
public:
    using Counter = std::function<void(const QString &client)>;

    SapHandler(QString systemsFolder, std::shared_ptr<SapTokenRegistry> tokens, Counter count);

    bool handles(const QString &operation) const override;
    QString handle(const OperationRequest &request) override;

private:
    QString logon(const OperationRequest &request);

    SapSystemFolder m_systems;
    std::shared_ptr<SapTokenRegistry> m_tokens;
    Counter m_count;
};

} // namespace kivo::server
