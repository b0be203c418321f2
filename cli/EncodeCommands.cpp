// kivo-cli encode|decode: the text encoders over stdin.
#include "cli/CliCommand.h"
#include "src/format/Encoders.h"

namespace kivo::cli {

namespace {

using namespace kivo::format;

int code(bool encode, const QStringList &args, CliIo &io)
{
    if (args.isEmpty())
        throw UsageError{QStringLiteral("which encoder?")};
    const QString kind = args.first();
    const bool takesLevel = kind == u"base64" || kind == u"sixbit";
    if (args.size() != (takesLevel ? 2 : 1))
        throw UsageError{takesLevel ? QStringLiteral("%1 needs one level").arg(kind)
                                    : QStringLiteral("unexpected arguments after %1").arg(kind)};
    if (kind != u"hex" && kind != u"filter" && !takesLevel)
        throw UsageError{QStringLiteral("unknown encoder \"%1\"").arg(kind)};
    const int level = takesLevel ? parseLevel(args.at(1)) : 0;
    const QString in = inputText(io);
    QString out;
    if (kind == u"hex")
        out = encode ? textToHex(in) : hexToText(in);
    else if (kind == u"base64")
        out = encode ? encodeBase64Passes(in, level) : decodeBase64Passes(in, level);
    else if (kind == u"sixbit")
        out = encode ? encodeSixBit(in, level) : decodeSixBit(in, level);
    else
        out = filterPlainText(in);
    writeText(io, out);
    return 0;
}

const QStringList kForms = {QStringLiteral("hex"), QStringLiteral("base64 LEVEL"),
                            QStringLiteral("sixbit LEVEL"), QStringLiteral("filter")};

QStringList usageFor(const QString &verb)
{
    QStringList lines;
    for (const QString &form : kForms)
        lines << verb + u' ' + form + QStringLiteral("   (stdin to stdout, UTF-8)");
    return lines;
}

const CommandRegistration
    encodeCommand({{QStringLiteral("encode")},
                   usageFor(QStringLiteral("encode")),
                   [](const QStringList &args, CliIo &io) { return code(true, args, io); }});
const CommandRegistration
    decodeCommand({{QStringLiteral("decode")},
                   usageFor(QStringLiteral("decode")),
                   [](const QStringList &args, CliIo &io) { return code(false, args, io); }});

} // namespace

} // namespace kivo::cli
