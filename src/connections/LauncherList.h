#pragma once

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

// The repository folder the launcher lists for a view: "SAP" → SAP connections, anything
// else → SQL connections.
QString launcherFolder(const QString &view);

// The user's own connections among the rows of a fileList reply. A row's section tagged
// view + "-CONNECTION" holds the object's attribute lines; its fifth line is the creator.
LauncherListing launcherEntries(const QString &reply, const QString &view, const QString &email);

} // namespace kivo::connections
