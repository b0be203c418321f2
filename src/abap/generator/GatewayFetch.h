#pragma once

#include "src/abap/generator/CodeGenerator.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/util/LogSink.h"

#include <QString>
#include <QStringList>

// What the code generator fetches through the gateway, for the screen (on a worker) and for
// `kivo-cli generate --gateway` alike.
namespace kivo::generator {

// The structure program as the publisher keeps it in the public location ("[TABLENAME]" in it).
QString downloadStructureProgram(gateway::Transport &transport, const gateway::Endpoint &reader);

// Runs the structure program for `structure` on SAP (mode "RUN"; the run-ABAP routine logs to
// `log` under `caption`) and reads its answer. Nothing is sent without a program or a token:
// the reply is then empty.
StructureReply runStructureProgram(gateway::Transport &transport, LogSink &log, const QString &caption,
                                   const gateway::Endpoint &sap, const QString &core, const QString &token,
                                   const QString &coreSource, const QString &structure);

// The library texts `files` with the library download; a file that does not come back is left
// out, so its place in the program stays empty.
LibraryTexts downloadLibraries(gateway::Transport &transport, const gateway::Endpoint &endpoint,
                               const QStringList &files);

} // namespace kivo::generator
