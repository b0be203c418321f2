#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace kivo::cli {

// What a command reads and writes; main() wires it to the process's stdin, stdout and stderr,
// tests may wire it to buffers.
struct CliIo
{
    std::function<QByteArray()> readInput;
    // The next block of at most `maxBytes` bytes of stdin, shorter only at its end, empty after.
    std::function<QByteArray(qsizetype maxBytes)> readBlock;
    std::function<void(const QByteArray &)> writeOutput;
    std::function<void(const QByteArray &)> writeError;
    // Hands what was written so far on now (stdout into a pipe is held back otherwise); may be
    // empty.
    std::function<void()> flushOutput;
};

// Thrown by a command for arguments it cannot use; the dispatcher prints the message and the
// usage on stderr and exits with 2.
struct UsageError
{
    QString message;
};

// One entry of the command table: the words that select it ("encode", or "doc" "show"),
// one usage line per form, and the work. `args` are the words after the command's own.
struct CliCommand
{
    QStringList words;
    QStringList usage;
    std::function<int(const QStringList &args, CliIo &io)> run;
};

// Each command file registers itself with a static instance of this, so adding a command
// is adding one file to cli/.
class CommandRegistration
{
public:
    explicit CommandRegistration(CliCommand command);
};

// Runs the command that the leading words of `args` name (the longest match wins).
int dispatch(const QStringList &args, CliIo &io);

// Helpers shared by commands.
int parseLevel(const QString &text);            // 0..32, else UsageError
QString inputText(CliIo &io);                   // stdin read as UTF-8
void writeText(CliIo &io, const QString &text); // as UTF-8

} // namespace kivo::cli
