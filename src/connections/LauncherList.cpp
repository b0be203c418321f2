/*
 * Turns a fileList reply into the launcher's list of the user's own SAP or SQL connections,
 * keeping the reply's no-objects flag as notFound.
 */
#include "src/connections/LauncherList.h"

#include "src/repository/AccessRules.h"
#include "src/repository/ObjectList.h"

namespace kivo::connections {

const repository::DocumentKind &launcherKind(const QString &view)
{
    return repository::documentKind(view == QLatin1String("SAP") ? repository::DocumentKindId::SapConnection
                                                                 : repository::DocumentKindId::SqlConnection);
}

LauncherListing launcherEntries(const QString &reply, const QString &view, const QString &email)
{
    const repository::ObjectList list = repository::parseObjectList(reply);
    LauncherListing listing;
    listing.notFound = list.noObjects;
    const QString tag = launcherKind(view).tag;
    for (const repository::ObjectListEntry &entry : list.entries) {
        const QStringList attributes = entry.section(tag);
        // Skips any row whose tagged section has fewer than five lines, whose creator line fails
        // sameEmail against the user, or that has fewer than two fields; the second section line
        // becomes the description.
        if (attributes.size() < 5 || !repository::sameEmail(attributes.at(4), email) ||
            entry.fields.size() < 2)
            continue;
        listing.entries.append({entry.objectName(), attributes.at(1)});
    }
    return listing;
}

} // namespace kivo::connections
