/*
 * Holds the services and value groups shared by every screen, turns log text into timestamped
 * lines, and builds gateway endpoints from the signed-in account. The three endpoint getters
 * differ only in which URL they take. Client, e-mail and password are the same for each.
 */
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
    // The line is only emitted, never stored, so a receiver of logAppended has to keep it. The
    // pattern puts the date and time in front of " : " and the text.
    emit logAppended(m_clock.now().toString(QStringLiteral("yyyyMMdd hh:mm:ss")) + QStringLiteral(" : ") +
                     text);
}

gateway::Endpoint Session::gatewayEndpoint() const
{
    return {m_account.gvGatewayURL, m_account.gvClient, m_account.gvEmail, m_account.gvPassword};
}

gateway::Endpoint Session::sapEndpoint() const
{
    return {m_account.gvSAPURL, m_account.gvClient, m_account.gvEmail, m_account.gvPassword};
}

gateway::Endpoint Session::sqlEndpoint() const
{
    return {m_account.gvSQLURL, m_account.gvClient, m_account.gvEmail, m_account.gvPassword};
}

} // namespace kivo
