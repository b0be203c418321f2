#pragma once

#include <QString>
#include <QStringList>

namespace kivo {

// The application-wide values, in groups that each have one writer. Members keep the names
// the workbench has always used for them (gv…). A group is written whole, through its setter
// on Session, by its one writer; everyone else reads it.

// Who is signed in and where the gateway is. Writer: the sign-in flow (SignInFlow).
struct SignedInAccount
{
    bool gvLoggedIn = false;
    QString gvGatewayURL;     // "http://" + host + ":9900"
    QString gvSAPURL;         // ":9010"
    QString gvSQLURL;         // ":9020"
    QString gvCollectionsURL; // ":9090/collections"
    QString gvClient;         // upper case
    QString gvEmail;
    QString gvPassword;

    bool operator==(const SignedInAccount &) const = default;
};

// The values of the product web site's defaults file. Writer: applyDefaults (DefaultsFile).
struct DefaultsValues
{
    QString gvSWFURL;    // web-framework base address
    QString gvReportURL; // report-page base address
    QString gvSWFToken;  // web design defaults …
    QString gvSWFLayout;
    QString gvSWFTitle;
    QString gvSWFLogo1;
    QString gvSWFLogo2;
    QString gvSWFLogo;
    QString gvHTMLHome;
    QString gvHTMLLogin;
    QStringList gvMenu;
    QStringList gvMenuData;
    QString gvPublisherUser; // the publisher account, for the public library sources
    QString gvPublisherPassword;
    QString gvHomeURL;
    QString gvDefaultGateway; // "QOR-LOGON", read while the sign-in panel shows
    QString gvDefaultClient;

    bool operator==(const DefaultsValues &) const = default;
};

// Facts about this machine, for the stamps of saved objects and uploads. Writer: start-up
// (TfrmMain1::getCPUID).
struct MachineValues
{
    QString gvIPAddress;
    QString gvHostName;

    bool operator==(const MachineValues &) const = default;
};

// This installation and run: the application folder, the local settings (kivo.ini) and the
// build's constants. Writer: the main window's start-up (setVar, and gvScaleFactor when the
// window is first shown).
struct LocalValues
{
    int gvVersion = 7;
    QString gvPath;                   // application folder + native separator
    QString gvWebURL;                 // product web site, ends with "/"
    QString gvPublisherEmailFragment; // recognises the publisher for public saves
    QString gvSapGuiExecutable = QStringLiteral("sapshcut");
    double gvScaleFactor = 1.0; // main window's dots per inch / 96, for grid column widths
    QString gvCoreName = QStringLiteral("ZQOR_CORE");

    bool operator==(const LocalValues &) const = default;
};

// The current SAP token. Writer: the SAP logon test (connections::requestSapToken).
struct SapTokenValue
{
    QString gvSAPToken;

    bool operator==(const SapTokenValue &) const = default;
};

} // namespace kivo
