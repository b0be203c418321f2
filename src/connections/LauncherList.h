#pragma once

#include "src/repository/DocumentKind.h"

#include <QList>
#include <QString>

namespace kivo::connections {

struct LauncherEntry
{
    QString name;        // the file name without its extension
    QString description; // the object's description
};

struct LauncherListing
{
    QList<LauncherEntry> entries;
    bool notFound = false; // the reply was a header line only: "File not found !" is logged
};

// The connection kind the launcher lists for a view: "SAP" → SAP connections, anything else
// → SQL connections. Its folder is the one listed, its tag the section the rows carry.
const repository::DocumentKind &launcherKind(const QString &view);

// The user's own connections among the rows of a fileList reply. A row's section tagged with
// the kind's section name holds the object's attribute lines; its fifth line is the creator.
LauncherListing launcherEntries(const QString &reply, const QString &view, const QString &email);

} // namespace kivo::connections
