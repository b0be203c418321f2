// kivo-cli selection-page: the report page's HTML selection form for an ABAP source.
#include "cli/CliCommand.h"
#include "src/abap/SelectionPage.h"

namespace kivo::cli {

namespace {

const CommandRegistration selectionPageCommand(
    {{QStringLiteral("selection-page")},
     {QStringLiteral("selection-page   (stdin: ABAP source; stdout: the HTML selection page)")},
     [](const QStringList &args, CliIo &io) {
         if (!args.isEmpty())
             throw UsageError{QStringLiteral("selection-page takes no arguments")};
         writeText(io, abap::selectionPage(inputText(io)));
         return 0;
     }});

} // namespace

} // namespace kivo::cli
