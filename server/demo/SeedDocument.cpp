#include "server/demo/SeedDocument.h"

#include "src/format/Encoders.h"

#include <QDateTime>

namespace kivo::server {

QString composeSeedDocument(const SeedDocument &d)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QStringList lines{QLatin1Char('[') + d.kindTag + QLatin1Char(']')};
    lines << d.headerLines;
    // Group, description, object password (Base64, none), protect flag, created by and date,
    // changed by and date (none yet), machine, a spare line and the long text (Base64).
    lines << QStringLiteral("[ATTRIBUTES]") << d.group << d.description << QString() << QStringLiteral("0")
          << d.creator << now << QString() << QString() << QStringLiteral("127.0.0.1~kivo-gateway~")
          << QString() << format::encodeBase64Passes(d.longText, 0) << QStringLiteral("[END-ATTRIBUTES]");
    for (const auto &[name, sectionLines] : d.sections)
        lines << QLatin1Char('[') + name + QLatin1Char(']') << sectionLines
              << QStringLiteral("[END-") + name + QLatin1Char(']');
    lines << QStringLiteral("[END-") + d.kindTag + QLatin1Char(']');
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace kivo::server
