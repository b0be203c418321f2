#include "src/connections/LauncherList.h"

#include "src/format/Sections.h"
#include "src/format/StrictSplit.h"

namespace kivo::connections {

QString launcherFolder(const QString &view)
{
    return view == QLatin1String("SAP") ? QStringLiteral("sap\\connection")
                                        : QStringLiteral("sql\\connection");
}

LauncherListing launcherEntries(const QString &reply, const QString &view, const QString &email)
{
    LauncherListing listing;
    const QStringList lines = format::splitLines(reply);
    if (lines.size() == 1) {
        listing.notFound = true;
        return listing;
    }
    const QString tag = (view == QLatin1String("SAP") ? QStringLiteral("SAP") : QStringLiteral("SQL")) +
                        QStringLiteral("-CONNECTION");
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList fields = format::splitStrict(lines.at(i), QLatin1Char('~'));
        const QStringList attributes = format::splitLines(format::readSection(tag, fields));
        if (attributes.size() < 5 || attributes.at(4) != email || fields.size() < 2)
            continue;
        QString name = fields.at(1);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            name.truncate(dot);
        listing.entries.append({name, attributes.at(1)});
    }
    return listing;
}

} // namespace kivo::connections
