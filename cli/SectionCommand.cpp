// kivo-cli section NAME: the text of a tagged section of stdin.
#include "cli/CliCommand.h"
#include "src/format/Sections.h"

namespace kivo::cli {

namespace {

const CommandRegistration
    sectionCommand({{QStringLiteral("section")},
                    {QStringLiteral("section NAME   (stdin: tagged text; stdout: the section's lines)")},
                    [](const QStringList &args, CliIo &io) {
                        if (args.size() != 1 || args.first().isEmpty())
                            throw UsageError{QStringLiteral("section needs one section name")};
                        writeText(io, format::readSection(args.first(), format::splitLines(inputText(io))));
                        return 0;
                    }});

} // namespace

} // namespace kivo::cli
