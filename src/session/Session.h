#pragma once

#include "src/gateway/Transport.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/util/Clock.h"
#include "src/util/LogSink.h"
#include "src/util/Prompter.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace kivo {

// The application-wide values every screen reads, and the services every screen needs.
// Owned by the main window for the whole run and passed by reference to each screen.
class Session : public QObject, public LogSink
{
    Q_OBJECT

public:
    Session(gateway::Transport &transport, Prompter &prompter, const Clock &clock, QObject *parent = nullptr);

    gateway::Transport &transport() const { return m_transport; }
    Prompter &prompter() const { return m_prompter; }
    const Clock &clock() const { return m_clock; }

    // Appends "yyyymmdd hh:MM:ss : text" to the log (signal logAppended).
    void setLog(const QString &text) override;

    // Endpoints of the signed-in user on the three gateway ports.
    gateway::Endpoint gatewayEndpoint() const;
    gateway::Endpoint sapEndpoint() const;
    gateway::Endpoint sqlEndpoint() const;

    // --- values set at start-up ---
    int gvVersion = 7;
    bool gvLoggedIn = false;
    bool gvMenuExpanded = true;
    QString gvPath;   // application folder + native separator
    QString gvWebURL; // product web site, ends with "/"
    QString gvIPAddress;
    QString gvHostName;
    QString gvMACAddress;
    double gvScaleFactor = 1.0; // main window's dots per inch / 96, for grid column widths
    QString gvCoreName = QStringLiteral("ZQOR_CORE");

    // --- repository folders ---
    QString gvFolderSAPConnection = QStringLiteral("sap\\connection");
    QString gvFolderSQLConnection = QStringLiteral("sql\\connection");
    QString gvFolderFTPConnection = QStringLiteral("ftp\\connection");
    QString gvFolderSAPSource = QStringLiteral("sap\\source");
    QString gvFolderSQLSource = QStringLiteral("sql\\source");
    QString gvFolderSWFDesigner = QStringLiteral("swf\\designer");
    QString gvFolderETL = QStringLiteral("etl");

    // --- sign-in ---
    QString gvVerificationCode;
    QString gvVerificationEmail;
    int gvCodeCountdown = 60;
    QString gvGatewayURL;
    QString gvSAPURL;
    QString gvSQLURL;
    QString gvCollectionsURL;
    QString gvClient;
    QString gvEmail;
    QString gvPassword;
    QString gvSAPToken;

    // --- defaults file ---
    QString gvSWFURL;    // web-framework base address
    QString gvReportURL; // report-page base address
    QString gvSWFToken;
    QString gvSWFLayout;
    QString gvSWFTitle;
    QString gvSWFLogo1;
    QString gvSWFLogo2;
    QString gvSWFLogo;
    QString gvHTMLHome;
    QString gvHTMLLogin;
    QStringList gvMenu;
    QStringList gvMenuData;
    QString gvPublisherUser;
    QString gvPublisherPassword;
    QString gvHomeURL;
    QString gvDefaultGateway;
    QString gvDefaultClient;

    // --- settings (no built-in secrets) ---
    QString gvPublisherEmailFragment; // recognises the publisher for public saves
    QString gvSapGuiExecutable = QStringLiteral("sapshcut");

signals:
    void logAppended(const QString &line);

private:
    gateway::Transport &m_transport;
    Prompter &m_prompter;
    const Clock &m_clock;
};

} // namespace kivo
