#include "src/shell/SignIn.h"

#include "src/format/Encoders.h"
#include "src/format/StrictSplit.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/session/Session.h"

namespace kivo {

namespace {
QString gatewayAddress(const QString &host, int port)
{
    return QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(port);
}
} // namespace

SignInFlow::SignInFlow(Session &session, const QString &caption)
    : m_session(session)
    , m_caption(caption)
{
}

void SignInFlow::log(const QString &text)
{
    m_session.setLog(QLatin1Char('[') + m_caption + QStringLiteral("] : ") + text);
}

bool SignInFlow::getCode(const SignInFields &f)
{
    log(QStringLiteral("Get Verification Code"));
    const gateway::Endpoint endpoint{gatewayAddress(f.gateway, 9900), f.client, f.email, f.password};
    const QString reply = gateway::gatewayLogon(m_session.transport(), endpoint);
    const QStringList fields = format::splitStrict(format::decodeSixBit(reply, 1), QLatin1Char('~'));
    if (fields.size() < 3) {
        m_session.prompter().pause(3000);
        m_session.prompter().info(QStringLiteral("Failed !!"));
        return false;
    }
    m_session.gvVerificationCode = fields.at(0);
    m_session.gvVerificationEmail = fields.at(1);
    m_session.gvCodeCountdown = 60;
    m_session.prompter().info(QStringLiteral("Check your email !"));
    return true;
}

int SignInFlow::tick()
{
    if (m_session.gvCodeCountdown > 0)
        --m_session.gvCodeCountdown;
    if (m_session.gvCodeCountdown <= 0) {
        m_session.gvVerificationCode.clear();
        m_session.gvVerificationEmail.clear();
    }
    return m_session.gvCodeCountdown;
}

QString SignInFlow::countdownText() const
{
    return QString::number(m_session.gvCodeCountdown) + QStringLiteral(" Seconds");
}

bool SignInFlow::login(const SignInFields &f)
{
    Session &s = m_session;
    s.gvLoggedIn = false;
    // An empty stored code (none requested, or the countdown ran out) never matches, even an
    // empty code field.
    const bool match =
        !s.gvVerificationCode.isEmpty() && f.code == s.gvVerificationCode && f.email == s.gvVerificationEmail;
    if (!match) {
        log(QStringLiteral("Invalide Verification Code"));
        s.prompter().info(QStringLiteral("Invalide Code !!"));
        return false;
    }
    s.gvLoggedIn = true;
    log(QStringLiteral("Login succeed"));
    s.gvGatewayURL = gatewayAddress(f.gateway, 9900);
    s.gvClient = f.client;
    s.gvEmail = f.email;
    s.gvPassword = f.password;
    s.gvSAPURL = gatewayAddress(f.gateway, 9010);
    s.gvSQLURL = gatewayAddress(f.gateway, 9020);
    s.gvCollectionsURL = gatewayAddress(f.gateway, 9090) + QStringLiteral("/collections");
    s.gvVerificationCode.clear();
    s.gvVerificationEmail.clear();
    s.gvCodeCountdown = 0;
    return true;
}

void SignInFlow::logout()
{
    m_session.gvLoggedIn = false;
}

} // namespace kivo
