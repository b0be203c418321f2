#include "src/session/Session.h"

namespace kivo {

Session::Session(gateway::Transport &transport, Prompter &prompter, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_prompter(prompter)
    , m_clock(clock)
{
}

void Session::setLog(const QString &text)
{
    emit logAppended(m_clock.now().toString(QStringLiteral("yyyyMMdd hh:mm:ss")) + QStringLiteral(" : ") +
                     text);
}

gateway::Endpoint Session::gatewayEndpoint() const
{
    return {gvGatewayURL, gvClient, gvEmail, gvPassword};
}

gateway::Endpoint Session::sapEndpoint() const
{
    return {gvSAPURL, gvClient, gvEmail, gvPassword};
}

gateway::Endpoint Session::sqlEndpoint() const
{
    return {gvSQLURL, gvClient, gvEmail, gvPassword};
}

} // namespace kivo
