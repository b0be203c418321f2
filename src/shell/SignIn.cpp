/*
 * Keeps the sign-in state between the panel and the session. startGetCode logs and gives the
 * gateway endpoint, takeCodeReply stores the code and e-mail from the reply, tick counts down and
 * forgets them at zero, and login compares them with what was typed. On success, login writes the
 * derived addresses into the session's account.
 */
#include "src/shell/SignIn.h"

#include "src/format/Encoders.h"
#include "src/format/StrictSplit.h"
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

gateway::Endpoint SignInFlow::startGetCode(const SignInFields &f)
{
    m_session.log(m_caption, QStringLiteral("Get Verification Code"));
    return {gatewayAddress(f.gateway, 9900), f.client, f.email, f.password};
}

bool SignInFlow::takeCodeReply(const QString &reply)
{
    // The reply is six-bit decoded with parameter 1, then split on "~". A third field must be
    // present, although only the first two are kept. On failure, an earlier code and its countdown
    // stay as they were.
    const QStringList fields = format::splitStrict(format::decodeSixBit(reply, 1), QLatin1Char('~'));
    if (fields.size() < 3)
        return false;
    gvVerificationCode = fields.at(0);
    gvVerificationEmail = fields.at(1);
    gvCodeCountdown = 60;
    return true;
}

void SignInFlow::codeSent()
{
    m_session.prompter().info(QStringLiteral("Check your email !"));
}

void SignInFlow::codeFailed()
{
    m_session.prompter().pause(3000);
    m_session.prompter().info(QStringLiteral("Failed !!"));
}

int SignInFlow::tick()
{
    // Stops at 0 rather than going negative. Starting from 60, the 60th tick returns 0 and clears
    // the code and e-mail, and later ticks keep returning 0.
    if (gvCodeCountdown > 0)
        --gvCodeCountdown;
    if (gvCodeCountdown <= 0) {
        gvVerificationCode.clear();
        gvVerificationEmail.clear();
    }
    return gvCodeCountdown;
}

QString SignInFlow::countdownText() const
{
    return QString::number(gvCodeCountdown) + QStringLiteral(" Seconds");
}

bool SignInFlow::login(const SignInFields &f)
{
    SignedInAccount account = m_session.account();
    // The account is stored as signed out before the comparison, so a failed Login leaves the
    // session signed out.
    account.gvLoggedIn = false;
    m_session.setAccount(account);
    // An empty stored code (none requested, or the countdown ran out) never matches, even an
    // empty code field.
    const bool match =
        !gvVerificationCode.isEmpty() && f.code == gvVerificationCode && f.email == gvVerificationEmail;
    if (!match) {
        m_session.log(m_caption, QStringLiteral("Invalide Verification Code"));
        m_session.prompter().info(QStringLiteral("Invalide Code !!"));
        return false;
    }
    // The signed-in flag is stored and logged before the addresses below are filled in, and the
    // account is stored again afterwards.
    account.gvLoggedIn = true;
    m_session.setAccount(account);
    m_session.log(m_caption, QStringLiteral("Login succeed"));
    account.gvGatewayURL = gatewayAddress(f.gateway, 9900);
    account.gvClient = f.client;
    account.gvEmail = f.email;
    account.gvPassword = f.password;
    // Each service sits on its own port of the same host: 9900 for the gateway, 9010 for SAP, 9020
    // for SQL and 9090 for collections, with "/collections" added.
    account.gvSAPURL = gatewayAddress(f.gateway, 9010);
    account.gvSQLURL = gatewayAddress(f.gateway, 9020);
    account.gvCollectionsURL = gatewayAddress(f.gateway, 9090) + QStringLiteral("/collections");
    m_session.setAccount(account);
    // Clearing the code means one code serves one successful Login.
    gvVerificationCode.clear();
    gvVerificationEmail.clear();
    gvCodeCountdown = 0;
    return true;
}

void SignInFlow::logout()
{
    SignedInAccount account = m_session.account();
    account.gvLoggedIn = false;
    m_session.setAccount(account);
}

} // namespace kivo
