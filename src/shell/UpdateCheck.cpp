/*
 * Reads the product's version file, whose fields are "version;name;target", and decides whether a
 * newer version exists. checkUpdate fetches the file over the session's transport from gvWebURL
 * and passes the result to applyVersionFile. That function shows a failed fetch or a bad number as
 * an error and returns false. It also returns false when gvVersion is already at least the file's
 * number; otherwise it tells the user, hands the target to `open` and returns true.
 */
#include "src/shell/UpdateCheck.h"

#include "src/gateway/WebServicesQOR.h"
#include "src/session/Session.h"

namespace kivo {

VersionInfo parseVersionFile(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(';'));
    VersionInfo info;
    // Missing fields come back empty from value(): "12;Spring;setup.exe" gives version 12, name
    // "Spring" and target "setup.exe", while "x;Spring" leaves valid false.
    info.version = fields.value(0).trimmed().toInt(&info.valid);
    info.name = fields.value(1);
    info.target = fields.value(2).trimmed();
    return info;
}

bool checkUpdate(Session &s, const std::function<void(const QString &)> &open)
{
    return applyVersionFile(s, gateway::fetchWebRaw(s.transport(), s.local().gvWebURL + kVersionFilePath),
                            open);
}

bool applyVersionFile(Session &s, const gateway::GatewayResult &fetched,
                      const std::function<void(const QString &)> &open)
{
    if (!fetched.replied()) {
        s.prompter().error(fetched.error);
        return false;
    }
    const QString &text = fetched.text;
    const VersionInfo info = parseVersionFile(text);
    if (!info.valid) {
        s.prompter().error(
            QStringLiteral("'%1' is not a valid version number").arg(text.section(QLatin1Char(';'), 0, 0)));
        return false;
    }
    // An equal version counts as up to date, so only a strictly higher number ends the
    // application.
    if (s.local().gvVersion >= info.version)
        return false;
    s.prompter().info(QStringLiteral("New version \"") + info.name + QStringLiteral("\" is available !!"));
    open(info.target);
    return true;
}

} // namespace kivo
