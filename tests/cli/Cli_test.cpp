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
    const QByteArray text = "REPORT zdemo.\r\nWRITE 'Grüße'.\r\n";
    const QString q = QString::fromUtf8(text);
    struct Case
    {
        QStringList args;
        QString expected;
    };
    const Case cases[] = {
        {{"encode", "hex"}, kivo::format::textToHex(q)},
        {{"encode", "base64", "2"}, kivo::format::encodeBase64Passes(q, 2)},
        {{"encode", "sixbit", "1"}, kivo::format::encodeSixBit(q, 1)},
        {{"encode", "filter"}, kivo::format::filterPlainText(q)},
    };
    for (const Case &c : cases) {
        const CliRun r = cli(c.args, text);
        EXPECT_EQ(r.exitCode, 0) << qPrintable(c.args.join(' '));
        EXPECT_EQ(r.out, c.expected.toUtf8()) << qPrintable(c.args.join(' '));
        QStringList back = c.args;
        back[0] = QStringLiteral("decode");
        if (c.args.at(1) != u"filter") {
            EXPECT_EQ(cli(back, r.out).out, text) << qPrintable(back.join(' '));
        }
    }
}

TEST(Cli, SectionPrintsTheSectionOfStdin)
{
    const CliRun r = cli({"section", "SOURCE"}, "[SRC]\n[SOURCE]\r\nline 1\rline 2\n[END-SOURCE]\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "line 1\r\nline 2\r\n");
}

TEST(Cli, BadArgumentsGiveUsageOnStderrAndExitTwo)
{
    const QList<QStringList> bad = {{},
                                    {"frobnicate"},
                                    {"encode"},
                                    {"encode", "rot13"},
                                    {"encode", "sixbit"},
                                    {"decode", "base64", "-1"},
                                    {"decode", "base64", "x"},
                                    {"encode", "hex", "extra"},
                                    {"section"},
                                    {"section", "A", "B"}};
    for (const QStringList &args : bad) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.exitCode, 2) << qPrintable(args.join(' '));
        EXPECT_TRUE(r.out.isEmpty()) << qPrintable(args.join(' '));
        EXPECT_TRUE(r.err.contains("usage:")) << qPrintable(args.join(' '));
    }
    const CliRun help = cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("kivo-cli section NAME"));
}

const QString kGeneratorFiles = QStringLiteral(KIVO_SOURCE_DIR "/tests/abap/generator/");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Cli, GeneratePrintsTheGeneratorsLinesFromAFileOrAReplyOnStdin)
{
    const QByteArray expected =
        fileBytes(kGeneratorFiles + "golden/MAKT.selections.abap").replace("\n", "\r\n");
    const QStringList args = {"generate",   "selections",       "--structure", "makt",    "--type",
                              "SAP Report", "--select-options", "matnr,SPRAS", "--fields"};
    const CliRun fromFile = cli(args + QStringList{kGeneratorFiles + "fixtures/MAKT.txt"});
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err.constData();
    EXPECT_EQ(fromFile.out, expected);

    const QByteArray reply =
        "[RESULT]\r\n" + fileBytes(kGeneratorFiles + "fixtures/MAKT.txt") + "[END-RESULT]\r\n";
    EXPECT_EQ(cli(args + QStringList{"-"}, reply).out, expected);

    // The library texts come from the data folder next to the program.
    const CliRun alv = cli({"generate", "alv-grid", "--structure", "MAKT", "--type", "SAP Report", "--fields",
                            kGeneratorFiles + "fixtures/MAKT.txt", "--output-fields", "MATNR,MAKTX"});
    EXPECT_EQ(alv.exitCode, 0) << alv.err.constData();
    EXPECT_TRUE(alv.out.contains("\r\nFORM FM_ALV_SHOW TABLES FU_DATA.\r\n"));
    EXPECT_TRUE(alv.err.isEmpty());
}

TEST(Cli, GenerateFailsWithTheGeneratorsMessageOrItsUsage)
{
    const QString fields = kGeneratorFiles + "fixtures/MAKT.txt";
    const CliRun noOutputs =
        cli({"generate", "json", "--structure", "MAKT", "--type", "QOR Report", "--fields", fields});
    EXPECT_EQ(noOutputs.exitCode, 1);
    EXPECT_EQ(noOutputs.err, "kivo-cli: Please select \"Output Fields\" !\n");

    const CliRun failed = cli({"generate", "types", "--structure", "X", "--type", "SAP Report", "--fields",
                               "-", "--output-fields", "A"},
                              "[RESULT]\r\nError Code : structure X not found\r\n[END-RESULT]\r\n");
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.out.isEmpty());

    const QList<QStringList> bad = {
        {"generate"},
        {"generate", "pdf", "--structure", "MAKT", "--type", "SAP Report", "--fields", fields},
        {"generate", "html", "--structure", "MAKT", "--type", "SAP Report", "--fields", fields},
        {"generate", "types", "--structure", "MAKT", "--type", "Report", "--fields", fields},
        {"generate", "types", "--structure", "MAKT", "--type", "SAP Report"},
        {"generate", "types", "--structure", "MAKT", "--type", "SAP Report", "--fields"},
        {"generate", "types", "--structure", "MAKT", "--type", "SAP Report", "--fields", fields, "--colour",
         "red"},
    };
    for (const QStringList &args : bad) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.exitCode, 2) << qPrintable(args.join(' '));
        EXPECT_TRUE(r.err.contains("usage:")) << qPrintable(args.join(' '));
    }
}

} // namespace
