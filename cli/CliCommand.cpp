/*
 * Holds the command table that static registrations in the command files fill, and sends a command
 * line to the entry whose words are its longest matching prefix. A usage error from the chosen
 * command becomes a message plus the sorted usage lines of all commands, with exit code 2. Small
 * helpers for levels and UTF-8 input and output sit alongside.
 */
#include "cli/CliCommand.h"

#include <algorithm>

namespace kivo::cli {

namespace {

QList<CliCommand> &table()
{
    // The table is a function-local static, so it exists before the first registration from
    // another file's static initialiser appends to it.
    static QList<CliCommand> commands;
    return commands;
}

QByteArray usageText()
{
    QStringList lines;
    for (const CliCommand &c : table())
        for (const QString &u : c.usage)
            lines << QStringLiteral("  kivo-cli ") + u;
    std::sort(lines.begin(), lines.end());
    return (QStringLiteral("usage:\n") + lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

} // namespace

CommandRegistration::CommandRegistration(CliCommand command)
{
    table().append(std::move(command));
}

int dispatch(const QStringList &args, CliIo &io)
{
    if (args.size() == 1 && (args.first() == u"--help" || args.first() == u"-h" || args.first() == u"help")) {
        io.writeOutput(usageText());
        return 0;
    }
    const CliCommand *best = nullptr;
    // For `doc show x` an entry of the words "doc" "show" matches with two words. A longer match
    // replaces a shorter one; of two equally long matches the one registered first stays.
    for (const CliCommand &c : table()) {
        if (c.words.size() <= args.size() && args.mid(0, c.words.size()) == c.words &&
            (!best || c.words.size() > best->words.size()))
            best = &c;
    }
    if (!best) {
        io.writeError((args.isEmpty()
                           ? QStringLiteral("kivo-cli: no command\n")
                           : QStringLiteral("kivo-cli: unknown command \"%1\"\n").arg(args.join(u' ')))
                          .toUtf8() +
                      usageText());
        return 2;
    }
    try {
        return best->run(args.mid(best->words.size()), io);
    } catch (const UsageError &e) {
        io.writeError((QStringLiteral("kivo-cli: ") + e.message + QLatin1Char('\n')).toUtf8() + usageText());
        return 2;
    }
}

int parseLevel(const QString &text)
{
    bool ok = false;
    const int level = text.toInt(&ok);
    // A non-number, or a number outside 0 to 32, is a usage error.
    if (!ok || level < 0 || level > 32)
        throw UsageError{QStringLiteral("level must be a number from 0 to 32, not \"%1\"").arg(text)};
    return level;
}

QString inputText(CliIo &io)
{
    return QString::fromUtf8(io.readInput());
}

void writeText(CliIo &io, const QString &text)
{
    io.writeOutput(text.toUtf8());
}

} // namespace kivo::cli
