#pragma once

#include "src/session/SessionValues.h"

#include <QString>

namespace kivo {

// Local settings of one installation: kivo.ini beside the executable, else in the user's
// config folder, then environment overrides. Nothing secret is built into the program: the
// developer pre-fill account is empty unless a settings file or the environment gives it.
struct Settings
{
    QString webUrl = QStringLiteral("http://127.0.0.1:8080/"); // product web site, ends with "/"
    QString publisherEmailFragment;
    QString sapGuiExecutable = QStringLiteral("sapshcut");
    // Developer pre-fill of the sign-in panel.
    QString devGateway;
    QString devClient;
    QString devEmail;
    QString devPassword;

    bool hasDeveloperAccount() const { return !devGateway.isEmpty() && !devEmail.isEmpty(); }

    // Reads `iniPath` when it exists (missing keys keep their defaults), then the
    // KIVO_WEB_URL, KIVO_PUBLISHER_EMAIL, KIVO_SAPGUI, KIVO_DEV_GATEWAY, KIVO_DEV_CLIENT,
    // KIVO_DEV_EMAIL and KIVO_DEV_PASSWORD environment variables.
    static Settings load(const QString &iniPath);
    // kivo.ini beside the executable when present, else the one in the user config folder.
    static QString defaultIniPath(const QString &applicationDir);

    // The local values with these settings in them.
    LocalValues appliedTo(LocalValues local) const;
};

} // namespace kivo
