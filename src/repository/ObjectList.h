#pragma once

#include "src/util/LogSink.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kivo::repository {

// One object of the repository's object list, the fileList reply ("~"-separated fields; field 2
// the file name, fields 4 to 11 the first eight attribute lines of the stored object inside its
// kind's section tags).
struct ObjectListEntry
{
    QStringList fields;

    QString field(int number) const { return fields.value(number - 1); }
    QString fileName() const { return field(2); }
    QString objectName() const; // the file name without its extension
    QString group() const { return field(4); }
    QString description() const { return field(5); }
    bool isProtected() const { return field(7) != u"0"; }
    QString createdBy() const { return field(8); }
    QString createdDate() const { return field(9); }
    QString changedBy() const { return field(10); }
    QString changedDate() const { return field(11); }
    bool hasAttributes() const { return fields.size() >= 10; }
    // The fields between the one that is "[tag]" and the one that is "[END-tag]": the
    // object's attribute lines, found by its kind's section name wherever they sit. A
    // description that holds a tag among other text does not end them.
    QStringList section(const QString &tag) const;
};

struct ObjectList
{
    bool noObjects = false; // the reply was its header line alone
    QList<ObjectListEntry> entries;
};

// Reads a list reply: line 1 is a header, every further non-blank line one object. The one
// reader of the file list: the object browser and the launcher list both use it.
ObjectList parseObjectList(const QString &reply);
// Logs "[FILE - Get List] : File not found !", what a list of no objects tells.
void logNoObjects(LogSink &log);
// The entries a person sees: all, or only those created by `email`.
QList<ObjectListEntry> visibleEntries(const ObjectList &list, bool allObjects, const QString &email);

// The object browser's grid: headers and one row of nine cells per entry.
QStringList browserHeaders();
QList<int> browserColumnWidths(); // design pixels
QStringList browserRow(int position, const ObjectListEntry &entry);

} // namespace kivo::repository
