// kivo-cli encode|decode: the text encoders over stdin.
#include "cli/CliCommand.h"
#include "src/format/Encoders.h"

namespace kivo::cli {

namespace {

using namespace kivo::format;

// Large enough that the per-block work is noise, small enough to stay near the cache.
constexpr qsizetype kBlockSize = 256 * 1024;

// Decoded bytes as UTF-8 text: as they are when valid, otherwise each undecodable sequence
// replaced as reading them into a QString does. A character cut at the end of a block waits
// for the next one.
class Utf8Output
{
public:
    QByteArray push(const QByteArray &bytes, bool last)
    {
        QByteArray all = bytes;
        if (!m_held.isEmpty())
            all = m_held + bytes;
        const qsizetype cut = last ? all.size() : utf8RestartPoint(all);
        m_held = all.sliced(cut);
        if (cut < all.size())
            all.truncate(cut);
        return isWellFormedUtf8(all) ? all : QString::fromUtf8(all).toUtf8();
    }

private:
    QByteArray m_held;
};

// sixbit in blocks: the input is never held whole, and bytes stay bytes.
void streamSixBit(bool encode, int level, CliIo &io)
{
    SixBitStreamEncoder encoder(level);
    SixBitStreamDecoder decoder(level);
    Utf8Output text;
    for (;;) {
        const QByteArray block = io.readBlock(kBlockSize);
        if (block.isEmpty())
            break;
        io.writeOutput(encode ? encoder.push(block) : text.push(decoder.push(block), false));
    }
    io.writeOutput(encode ? encoder.finish() : text.push(decoder.finish(), true));
}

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
    if (kind == u"sixbit") {
        streamSixBit(encode, level, io);
        return 0;
    }
    const QString in = inputText(io);
    QString out;
    if (kind == u"hex")
        out = encode ? textToHex(in) : hexToText(in);
    else if (kind == u"base64")
        out = encode ? encodeBase64Passes(in, level) : decodeBase64Passes(in, level);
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
