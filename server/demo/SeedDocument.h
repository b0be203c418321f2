#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kivo::server {

// A repository object the gateway seeds, laid out as the workbench writes one: the kind's tag,
// its header lines, the eleven attribute lines, the kind's sections and the closing tag, every
// line ended by CR LF. The gateway does not link the workbench; the end-to-end tests check
// that the workbench reads these objects.
struct SeedDocument
{
    QString kindTag; // "SAP-SOURCE", "SQL-CONNECTION" …
    QStringList headerLines;
    QString group = QStringLiteral("Others");
    QString description;
    QString creator;
    QString longText;
    QList<QPair<QString, QStringList>> sections; // name, lines
};

QString composeSeedDocument(const SeedDocument &document);

} // namespace kivo::server
