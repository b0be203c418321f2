/*
 * Builds one installation's settings in a fixed order: the defaults from the struct, then the ini
 * file's keys, then any environment variables that are set. The web URL and the developer client
 * are normalised only at the end, so values from every source get the same treatment. appliedTo
 * copies three of the fields into the session's local values.
 */
#include "src/shell/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace kivo {

namespace {

void override(QString &value, const char *variable)
{
    // A variable that is set but empty still replaces the value, and leaves it empty.
    if (qEnvironmentVariableIsSet(variable))
        value = qEnvironmentVariable(variable);
}

} // namespace

Settings Settings::load(const QString &iniPath)
{
    Settings s;
    // A missing or empty path keeps the built-in defaults. Absent keys fall back to the current
    // field value, or to an empty string for the keys given no default.
    if (!iniPath.isEmpty() && QFileInfo::exists(iniPath)) {
        QSettings ini(iniPath, QSettings::IniFormat);
        s.webUrl = ini.value(QStringLiteral("web/url"), s.webUrl).toString();
        s.publisherEmailFragment = ini.value(QStringLiteral("web/publisherEmail")).toString();
        s.sapGuiExecutable = ini.value(QStringLiteral("sapgui/executable"), s.sapGuiExecutable).toString();
        s.devGateway = ini.value(QStringLiteral("developer/gateway")).toString();
        s.devClient = ini.value(QStringLiteral("developer/client")).toString();
        s.devEmail = ini.value(QStringLiteral("developer/email")).toString();
        s.devPassword = ini.value(QStringLiteral("developer/password")).toString();
    }
    override(s.webUrl, "KIVO_WEB_URL");
    override(s.publisherEmailFragment, "KIVO_PUBLISHER_EMAIL");
    override(s.sapGuiExecutable, "KIVO_SAPGUI");
    override(s.devGateway, "KIVO_DEV_GATEWAY");
    override(s.devClient, "KIVO_DEV_CLIENT");
    override(s.devEmail, "KIVO_DEV_EMAIL");
    override(s.devPassword, "KIVO_DEV_PASSWORD");
    // Runs after the overrides, so an environment URL also gets the trailing "/". An empty URL
    // stays empty.
    if (!s.webUrl.isEmpty() && !s.webUrl.endsWith(QLatin1Char('/')))
        s.webUrl += QLatin1Char('/');
    // Upper-cased after the overrides as well, matching how the sign-in panel's client field
    // stores what is typed.
    s.devClient = s.devClient.toUpper();
    return s;
}

QString Settings::defaultIniPath(const QString &applicationDir)
{
    const QString beside = QDir(applicationDir).filePath(QStringLiteral("kivo.ini"));
    if (QFileInfo::exists(beside))
        return beside;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // When the platform gives no config folder, the path beside the executable is returned even
    // though that file does not exist.
    return config.isEmpty() ? beside : QDir(config).filePath(QStringLiteral("kivo.ini"));
}

LocalValues Settings::appliedTo(LocalValues local) const
{
    // Only these three fields are overwritten. The developer account never reaches the local
    // values.
    local.gvWebURL = webUrl;
    local.gvPublisherEmailFragment = publisherEmailFragment;
    local.gvSapGuiExecutable = sapGuiExecutable;
    return local;
}

} // namespace kivo
