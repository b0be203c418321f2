#pragma once

#include "server/sap/ProgramStore.h"
#include "server/sap/SapTokens.h"

#include <QString>
#include <QStringList>

// The program side of the SAP port on a system's program store: the program list, the
// download of a program as a transfer text, and the inbound of a restore's upload text.
namespace kivo::server {

// The name pattern or program name of a list or download payload: line 4 up to its "~".
QString transferObjectName(const QStringList &payloadLines);

// A line without "~" naming the count, then one list record per program ("~" fields: position,
// name, created by, created on, changed by, changed on, title at 30).
QString abapListReply(const ProgramStore &store, const QString &pattern, const QString &systemId);

// The program's transfer text, or an error text when it is not there.
QString abapDownloadReply(const ProgramStore &store, const QString &program, const QString &systemId);

// Customer names: Z or Y first; SAPLZ, SAPLY, SAPMZ, SAPMY (function groups, module pools);
// LZ, LY, MZ, MY (their includes); or a namespace "/NAME/…".
bool isCustomerProgramName(const QString &name);

// Creates or replaces the program of an upload text under its new names. The chosen groups'
// records come as they were downloaded; the gateway changes the program or include name at
// the start of each record by the name list (also the program part of screen keys
// "PROGRAM 0100"), nothing inside the source. Replacing keeps the groups not sent. Every
// refusal is a clear error text and changes nothing.
// `payloadLines`: token, core, "INBOUND", "REALTIME", file name "~", two empty lines, the file
// name, then the upload text.
QString inboundReply(const ProgramStore &store, const QStringList &payloadLines, const SapTokenGrant &grant);

} // namespace kivo::server
