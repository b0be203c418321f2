/*
 * Runs the built command-line program as a child process and checks its exit codes and output
 * bytes against the format library, golden files and fixed texts. Most tests go through cli(),
 * which feeds standard input and collects both channels; the /dev/full test builds its own
 * QProcess so it can redirect output. Encoders are checked over a short text and over input that
 * crosses the program's block boundaries, and encoded output is decoded back.
 */
#include "src/format/Codepage1252.h"
#include "src/format/Encoders.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Closing the write channel gives the program end of input. Both channels are read from what
// QProcess buffered, after waiting up to 30 seconds.
CliRun cli(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral(KIVO_CLI_BIN), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

TEST(Cli, EncodersMatchTheLibraryAndRoundTrip)
{
    // CRLF and non-ASCII letters, so every encoder must carry line breaks and multi-byte UTF-8.
    const QByteArray text = "REPORT zdemo.\r\nWRITE 'Grüße'.\r\n";
    const QString q = QString::fromUtf8(text);
    struct Case
    {
        QStringList args;
        QString expected;
    };
    const Case cases[] = {
        {{QStringLiteral("encode"), QStringLiteral("hex")}, kivo::format::textToHex(q)},
        {{QStringLiteral("encode"), QStringLiteral("base64"), QStringLiteral("2")},
         kivo::format::encodeBase64Passes(q, 2)},
        {{QStringLiteral("encode"), QStringLiteral("sixbit"), QStringLiteral("1")},
         kivo::format::encodeSixBit(q, 1)},
        {{QStringLiteral("encode"), QStringLiteral("filter")}, kivo::format::filterPlainText(q)},
    };
    for (const Case &c : cases) {
        const CliRun r = cli(c.args, text);
        EXPECT_EQ(r.exitCode, 0) << qPrintable(c.args.join(u' '));
        EXPECT_EQ(r.out, c.expected.toUtf8()) << qPrintable(c.args.join(u' '));
        // The same arguments with decode, fed the encoded output, must give the input bytes back;
        // filter is checked one way only.
        QStringList back = c.args;
        back[0] = QStringLiteral("decode");
        if (c.args.at(1) != u"filter") {
            EXPECT_EQ(cli(back, r.out).out, text) << qPrintable(back.join(u' '));
        }
    }
}

// Six-bit symbols of any bytes, UTF-8 or not: the hexadecimal digits packed as the encoder packs them.
QByteArray sixBitOfBytes(const QByteArray &bytes)
{
    // One byte gives two hexadecimal digit characters of 8 bits each, so 16 bits: two full symbols
    // and 4 bits over.
    const QByteArray digits = bytes.toHex().toUpper();
    const QLatin1String alphabet = kivo::format::sixBitAlphabet();
    QByteArray out;
    // acc keeps only bits not yet sent, at most 5 left over plus the 8 just added.
    quint32 acc = 0;
    int bits = 0;
    for (const char c : digits) {
        acc = (acc << 8) | quint8(c);
        bits += 8;
        // Sends the top 6 pending bits; the step then lowers bits by 6 and masks acc to what
        // remains.
        for (; bits >= 6; bits -= 6, acc &= (1u << bits) - 1)
            out += alphabet.at(acc >> (bits - 6)).toLatin1();
    }
    // Leftover bits are zero-padded on the right into one last symbol: for one input byte, 4 bits
    // shifted by 2, giving three symbols in all.
    if (bits > 0)
        out += alphabet.at(acc << (6 - bits)).toLatin1();
    return out;
}

// The command works in blocks of 256 KiB of input; what it writes must be what the whole-text
// functions give, with characters cut at a block's end on either side, and malformed UTF-8.
TEST(Cli, SixBitOfLargeInputIsTheWholeTextResult)
{
    const qsizetype block = 256 * 1024;
    // Bytes decoded from one block of symbols: 262144 symbols of 6 bits are 196608 hexadecimal
    // digits, which are 98304 bytes, equal to block / 8 * 3.
    const qsizetype decodedBlock = block / 8 * 3;
    // The two-byte sequence sits at offsets 262143 and 262144, across the first boundary; the
    // four-byte one starts at 2 * block - 3, with three bytes before the second boundary and one
    // after.
    QByteArray text = QByteArray(block - 1, 'a') + "\xC3\xA9" + QByteArray(block - 4, 'b') +
                      "\xF0\x9F\x98\x80" + "x\xC3(\xFF\xE2\x82\xAC\r\n";
    // The three-byte sequence starts at 98303, one byte before the decoded block boundary and two
    // after; the tail holds bytes that are not valid UTF-8.
    QByteArray decoded = QByteArray(decodedBlock - 1, 'a') + "\xE2\x82\xAC" +
                         QByteArray(decodedBlock - 4, 'b') + "\xC3" + "(\xFF" + "end";
    struct Case
    {
        QStringList args;
        QByteArray input;
        QByteArray expected;
    };
    const QString textString = QString::fromUtf8(text);
    // Decoding in mode 0 must equal Qt's lossy UTF-8 round trip of the bytes, so invalid bytes
    // come out as replacement characters; decoding in mode 2 gives the text as
    // reduceToCodepage1252 leaves it, not the original.
    const Case cases[] = {
        {{QStringLiteral("encode"), QStringLiteral("sixbit"), QStringLiteral("0")},
         text,
         kivo::format::encodeSixBit(textString, 0).toLatin1()},
        {{QStringLiteral("encode"), QStringLiteral("sixbit"), QStringLiteral("2")},
         text,
         kivo::format::encodeSixBit(textString, 2).toLatin1()},
        {{QStringLiteral("decode"), QStringLiteral("sixbit"), QStringLiteral("0")},
         sixBitOfBytes(decoded),
         QString::fromUtf8(decoded).toUtf8()},
        {{QStringLiteral("decode"), QStringLiteral("sixbit"), QStringLiteral("2")},
         kivo::format::encodeSixBit(textString, 2).toLatin1(),
         kivo::format::reduceToCodepage1252(textString).toUtf8()},
    };
    for (const Case &c : cases) {
        const CliRun r = cli(c.args, c.input);
        EXPECT_EQ(r.exitCode, 0) << qPrintable(c.args.join(u' '));
        // Compared with EXPECT_TRUE and the two sizes so that a failure does not print hundreds of
        // kilobytes.
        EXPECT_TRUE(r.out == c.expected) << qPrintable(c.args.join(u' ')) << ": " << r.out.size()
                                         << " bytes, expected " << c.expected.size();
    }
}

TEST(Cli, AnOutputThatCannotBeWrittenFailsTheRun)
{
    QProcess p;
    // Every write to /dev/full fails, so the run must exit nonzero and report the failure on
    // standard error.
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(QStringLiteral(KIVO_CLI_BIN),
            {QStringLiteral("encode"), QStringLiteral("sixbit"), QStringLiteral("0")});
    p.write(QByteArray(100000, 'x'));
    p.closeWriteChannel();
    p.waitForFinished(30000);
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardError().contains("cannot write the output"));
}

TEST(Cli, SectionPrintsTheSectionOfStdin)
{
    const CliRun r = cli({QStringLiteral("section"), QStringLiteral("SOURCE")},
                         "[SRC]\n[SOURCE]\r\nline 1\rline 2\n[END-SOURCE]\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "line 1\r\nline 2\r\n");
}

TEST(Cli, SelectionPageOfASourceOnStdin)
{
    // The trailing quote comment becomes both label and placeholder, p_x is upper-cased to P_X,
    // and the default 'A' becomes the PHP fallback value.
    const QByteArray source = "REPORT z.\r\nPARAMETERS p_x TYPE c DEFAULT 'A'. \"Größe\r\n";
    const CliRun r = cli({QStringLiteral("selection-page")}, source);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(
        r.out,
        "<table class=\"saptable_selection\" style=\"width: 700px;\">\r\n"
        "  <tr>\r\n"
        "    <td style=\"text-align: left; width: 300px;\">Größe</td>\r\n"
        "    <td style=\"text-align: left; width: 400px;\"><input type=\"text\" id=\"P_X\" "
        "placeholder=\"Größe\" name=\"P_X\"\r\n"
        "      value=\"<?php if (isset($_POST['P_X'])){ echo $_POST['P_X']; }else{echo 'A';}?>\"></td>\r\n"
        "  </tr>\r\n"
        "  \r\n"
        "</table>\r\n");
}

// Each bad command line exits 2 with nothing on standard output and the usage on standard error;
// --help instead exits 0 with the usage on standard output.
TEST(Cli, BadArgumentsGiveUsageOnStderrAndExitTwo)
{
    const QList<QStringList> bad = {
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("encode")},
        {QStringLiteral("encode"), QStringLiteral("rot13")},
        {QStringLiteral("encode"), QStringLiteral("sixbit")},
        {QStringLiteral("decode"), QStringLiteral("base64"), QStringLiteral("-1")},
        {QStringLiteral("decode"), QStringLiteral("base64"), QStringLiteral("x")},
        {QStringLiteral("encode"), QStringLiteral("hex"), QStringLiteral("extra")},
        {QStringLiteral("section")},
        {QStringLiteral("section"), QStringLiteral("A"), QStringLiteral("B")},
        {QStringLiteral("selection-page"), QStringLiteral("x")}};
    for (const QStringList &args : bad) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.exitCode, 2) << qPrintable(args.join(u' '));
        EXPECT_TRUE(r.out.isEmpty()) << qPrintable(args.join(u' '));
        EXPECT_TRUE(r.err.contains("usage:")) << qPrintable(args.join(u' '));
    }
    const CliRun help = cli({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("kivo-cli section NAME"));
}

const QString kGeneratorFiles = QStringLiteral(KIVO_SOURCE_DIR "/tests/abap/generator/");

// Empty when the file can't be opened, so a missing golden file fails the comparison.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Cli, GeneratePrintsTheGeneratorsLinesFromAFileOrAReplyOnStdin)
{
    // The golden file has LF endings and the program writes CRLF.
    const QByteArray expected =
        fileBytes(kGeneratorFiles + QStringLiteral("golden/MAKT.selections.abap")).replace("\n", "\r\n");
    // makt and matnr are given in lower case, yet the MAKT golden output is expected; --fields
    // comes last so that each run can append a path or -.
    const QStringList args = {QStringLiteral("generate"),         QStringLiteral("selections"),
                              QStringLiteral("--structure"),      QStringLiteral("makt"),
                              QStringLiteral("--type"),           QStringLiteral("SAP Report"),
                              QStringLiteral("--select-options"), QStringLiteral("matnr,SPRAS"),
                              QStringLiteral("--fields")};
    const CliRun fromFile = cli(args + QStringList{kGeneratorFiles + QStringLiteral("fixtures/MAKT.txt")});
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err.constData();
    EXPECT_EQ(fromFile.out, expected);

    // With - the fields come from standard input as a reply wrapped in [RESULT] and [END-RESULT],
    // and they must give the same bytes as the file run.
    const QByteArray reply = "[RESULT]\r\n" +
                             fileBytes(kGeneratorFiles + QStringLiteral("fixtures/MAKT.txt")) +
                             "[END-RESULT]\r\n";
    EXPECT_EQ(cli(args + QStringList{QStringLiteral("-")}, reply).out, expected);

    // The library texts come from the data folder next to the program.
    const CliRun alv =
        cli({QStringLiteral("generate"), QStringLiteral("alv-grid"), QStringLiteral("--structure"),
             QStringLiteral("MAKT"), QStringLiteral("--type"), QStringLiteral("SAP Report"),
             QStringLiteral("--fields"), kGeneratorFiles + QStringLiteral("fixtures/MAKT.txt"),
             QStringLiteral("--output-fields"), QStringLiteral("MATNR,MAKTX")});
    EXPECT_EQ(alv.exitCode, 0) << alv.err.constData();
    EXPECT_TRUE(alv.out.contains("\r\nFORM FM_ALV_SHOW TABLES FU_DATA.\r\n"));
    EXPECT_TRUE(alv.err.isEmpty());
}

// A generator refusal exits 1 with its message after kivo-cli:, while a rejected command line
// exits 2 with the usage.
TEST(Cli, GenerateFailsWithTheGeneratorsMessageOrItsUsage)
{
    const QString fields = kGeneratorFiles + QStringLiteral("fixtures/MAKT.txt");
    const CliRun noOutputs =
        cli({QStringLiteral("generate"), QStringLiteral("json"), QStringLiteral("--structure"),
             QStringLiteral("MAKT"), QStringLiteral("--type"), QStringLiteral("QOR Report"),
             QStringLiteral("--fields"), fields});
    EXPECT_EQ(noOutputs.exitCode, 1);
    EXPECT_EQ(noOutputs.err, "kivo-cli: Please select \"Output Fields\" !\n");

    // A reply holding an error line instead of fields exits 1 with empty standard output.
    const CliRun failed = cli({QStringLiteral("generate"), QStringLiteral("types"),
                               QStringLiteral("--structure"), QStringLiteral("X"), QStringLiteral("--type"),
                               QStringLiteral("SAP Report"), QStringLiteral("--fields"), QStringLiteral("-"),
                               QStringLiteral("--output-fields"), QStringLiteral("A")},
                              "[RESULT]\r\nError Code : structure X not found\r\n[END-RESULT]\r\n");
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.out.isEmpty());

    // Rejected before generating: no kind, the kinds pdf and html, the type Report, --fields
    // absent or without a value, and an unknown option.
    const QList<QStringList> bad = {
        {QStringLiteral("generate")},
        {QStringLiteral("generate"), QStringLiteral("pdf"), QStringLiteral("--structure"),
         QStringLiteral("MAKT"), QStringLiteral("--type"), QStringLiteral("SAP Report"),
         QStringLiteral("--fields"), fields},
        {QStringLiteral("generate"), QStringLiteral("html"), QStringLiteral("--structure"),
         QStringLiteral("MAKT"), QStringLiteral("--type"), QStringLiteral("SAP Report"),
         QStringLiteral("--fields"), fields},
        {QStringLiteral("generate"), QStringLiteral("types"), QStringLiteral("--structure"),
         QStringLiteral("MAKT"), QStringLiteral("--type"), QStringLiteral("Report"),
         QStringLiteral("--fields"), fields},
        {QStringLiteral("generate"), QStringLiteral("types"), QStringLiteral("--structure"),
         QStringLiteral("MAKT"), QStringLiteral("--type"), QStringLiteral("SAP Report")},
        {QStringLiteral("generate"), QStringLiteral("types"), QStringLiteral("--structure"),
         QStringLiteral("MAKT"), QStringLiteral("--type"), QStringLiteral("SAP Report"),
         QStringLiteral("--fields")},
        {QStringLiteral("generate"), QStringLiteral("types"), QStringLiteral("--structure"),
         QStringLiteral("MAKT"), QStringLiteral("--type"), QStringLiteral("SAP Report"),
         QStringLiteral("--fields"), fields, QStringLiteral("--colour"), QStringLiteral("red")},
    };
    for (const QStringList &args : bad) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.exitCode, 2) << qPrintable(args.join(u' '));
        EXPECT_TRUE(r.err.contains("usage:")) << qPrintable(args.join(u' '));
    }
}

} // namespace
