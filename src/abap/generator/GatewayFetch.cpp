/*
 * Wraps the three gateway calls the code generator needs: fetching the structure program's source,
 * running it filled with a structure name, and fetching library texts.
 */
#include "src/abap/generator/GatewayFetch.h"

#include "src/gateway/UtilitiesQOR_Client.h"

namespace kivo::generator {

QString downloadStructureProgram(gateway::Transport &transport, const gateway::Endpoint &reader)
{
    return gateway::downloadPublicSource(transport, reader, QStringLiteral("CORE_GET_STRUCTURE.src"));
}

StructureReply runStructureProgram(gateway::Transport &transport, LogSink &log, const QString &caption,
                                   const gateway::Endpoint &sap, const QString &core, const QString &token,
                                   const QString &coreSource, const QString &structure)
{
    const gateway::GatewayResult result =
        gateway::runABAP(transport, log, caption, sap, core, token, QStringLiteral("RUN"), {}, {}, {},
                         structureProgram(coreSource, structure));
    return readStructureReply(result.text);
}

LibraryTexts downloadLibraries(gateway::Transport &transport, const gateway::Endpoint &endpoint,
                               const QStringList &files)
{
    LibraryTexts texts;
    for (const QString &file : files) {
        const QString text = gateway::libDownload(transport, endpoint, file).text;
        // An empty text is not stored, so a failed download shows up as a missing name rather than
        // an empty entry.
        if (!text.isEmpty())
            texts.insert(file, text);
    }
    return texts;
}

} // namespace kivo::generator
