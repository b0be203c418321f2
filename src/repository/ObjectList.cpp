/*
 * Turns the gateway's file-list reply into entries of '~'-separated fields and shapes them for the
 * object browser grid. parseObjectList is the single reader of the reply. visibleEntries then
 * filters the entries by creator. browserRow turns each entry into nine cells that line up with
 * browserHeaders and browserColumnWidths.
 */
#include "src/repository/ObjectList.h"

#include "src/format/Sections.h"
#include "src/format/StrictSplit.h"
#include "src/repository/AccessRules.h"
#include "src/repository/Document.h"

namespace kivo::repository {

QString ObjectListEntry::objectName() const
{
    const QString name = fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // dot > 0 keeps a name whose only dot is its first character whole: ".cfg" stays ".cfg", while
    // "a.b.xml" gives "a.b".
    return dot > 0 ? name.left(dot) : name;
}

QStringList ObjectListEntry::section(const QString &tag) const
{
    return format::splitLines(format::readDocumentSection(tag, fields));
}

ObjectList parseObjectList(const QString &reply)
{
    ObjectList list;
    const QStringList lines = format::splitLines(reply);
    // Only a one-line reply sets noObjects. A header followed by blank lines leaves it false with
    // no entries.
    list.noObjects = lines.size() == 1;
    // Starts at 1 to skip the header line.
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines.at(i).trimmed().isEmpty())
            list.entries << ObjectListEntry{format::splitStrict(lines.at(i), u'~')};
    return list;
}

void logNoObjects(LogSink &log)
{
    log.log(QStringLiteral("FILE - Get List"), QStringLiteral("File not found !"));
}

QList<ObjectListEntry> visibleEntries(const ObjectList &list, bool allObjects, const QString &email)
{
    // With allObjects the entries come back unfiltered. Otherwise field 8 (the creator) is
    // compared with the email through sameEmail.
    if (allObjects)
        return list.entries;
    QList<ObjectListEntry> own;
    for (const ObjectListEntry &entry : list.entries)
        if (sameEmail(entry.createdBy(), email))
            own << entry;
    return own;
}

QStringList browserHeaders()
{
    return {QStringLiteral("Pos"),         QStringLiteral("Group"),      QStringLiteral("Name"),
            QStringLiteral("Description"), QStringLiteral("Lock"),       QStringLiteral("Created By"),
            QStringLiteral("Date"),        QStringLiteral("Changed By"), QStringLiteral("Date")};
}

QList<int> browserColumnWidths()
{
    return {40, 130, 200, 280, 40, 90, 80, 90, 80};
}

QStringList browserRow(int position, const ObjectListEntry &entry)
{
    QStringList row = {QString::number(position), entry.group(), entry.objectName()};
    if (entry.hasAttributes()) {
        row << entry.description() << (entry.isProtected() ? QStringLiteral("X") : QString())
            << entry.createdBy() << entry.createdDate() << entry.changedBy() << entry.changedDate();
    } else {
        // An entry with fewer than ten fields gets empty cells up to nine, so every row has as
        // many cells as there are headers.
        while (row.size() < 9)
            row << QString();
    }
    return row;
}

} // namespace kivo::repository
