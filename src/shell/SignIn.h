#pragma once

#include "src/gateway/WebServicesQOR.h"

#include <QString>

namespace kivo {

class Session;

// What the sign-in panel's fields hold.
struct SignInFields
{
    QString gateway; // host as typed, without scheme and port
    QString client;
    QString email;
    QString password;
    QString code;
};

// The sign-in steps without the panel: asks the gateway for a verification code, runs the
// countdown and compares the typed code on the client. Messages go through the session's
// prompter and log; the panel only maps its widgets to and from these calls.
class SignInFlow
{
public:
    SignInFlow(Session &session, const QString &caption);

    // Get Code, in three steps around the request, which runs off the user-interface thread:
    // startGetCode logs "Get Verification Code" and gives the address the request goes to;
    // takeCodeReply reads the gateway's reply (true when it held a code: the countdown then
    // stands at 60); then the panel shows codeSent() or codeFailed().
    gateway::Endpoint startGetCode(const SignInFields &fields);
    bool takeCodeReply(const QString &reply);
    // "Check your email !"
    void codeSent();
    // "Failed !!" after a 3-second pause.
    void codeFailed();
    // One countdown second; returns the seconds left. At 0 the code is forgotten.
    int tick();
    // Login. True when code and e-mail match what the gateway returned; the session's
    // addresses and credentials are then set.
    bool login(const SignInFields &fields);
    // Logout: only the signed-in flag changes; the other values stay until the next sign-in.
    void logout();

    QString countdownText() const;
    // The code the gateway sent for the last Get Code; empty once used or expired.
    QString verificationCode() const { return gvVerificationCode; }

private:
    Session &m_session;
    QString m_caption;
    // What Get Code returned, until Login uses it or the countdown ends.
    QString gvVerificationCode;
    QString gvVerificationEmail;
    int gvCodeCountdown = 60;
};

} // namespace kivo
