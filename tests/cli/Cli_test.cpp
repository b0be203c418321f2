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
        QStringList back = c.args;
        back[0] = QStringLiteral("decode");
        if (c.args.at(1) != u"filter") {
            EXPECT_EQ(cli(back, r.out).out, text) << qPrintable(back.join(u' '));
        }
    }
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

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Cli, GeneratePrintsTheGeneratorsLinesFromAFileOrAReplyOnStdin)
{
    const QByteArray expected =
        fileBytes(kGeneratorFiles + QStringLiteral("golden/MAKT.selections.abap")).replace("\n", "\r\n");
    const QStringList args = {QStringLiteral("generate"),         QStringLiteral("selections"),
                              QStringLiteral("--structure"),      QStringLiteral("makt"),
                              QStringLiteral("--type"),           QStringLiteral("SAP Report"),
                              QStringLiteral("--select-options"), QStringLiteral("matnr,SPRAS"),
                              QStringLiteral("--fields")};
    const CliRun fromFile = cli(args + QStringList{kGeneratorFiles + QStringLiteral("fixtures/MAKT.txt")});
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err.constData();
    EXPECT_EQ(fromFile.out, expected);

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

TEST(Cli, GenerateFailsWithTheGeneratorsMessageOrItsUsage)
{
    const QString fields = kGeneratorFiles + QStringLiteral("fixtures/MAKT.txt");
    const CliRun noOutputs =
        cli({QStringLiteral("generate"), QStringLiteral("json"), QStringLiteral("--structure"),
             QStringLiteral("MAKT"), QStringLiteral("--type"), QStringLiteral("QOR Report"),
             QStringLiteral("--fields"), fields});
    EXPECT_EQ(noOutputs.exitCode, 1);
    EXPECT_EQ(noOutputs.err, "kivo-cli: Please select \"Output Fields\" !\n");

    const CliRun failed = cli({QStringLiteral("generate"), QStringLiteral("types"),
                               QStringLiteral("--structure"), QStringLiteral("X"), QStringLiteral("--type"),
                               QStringLiteral("SAP Report"), QStringLiteral("--fields"), QStringLiteral("-"),
                               QStringLiteral("--output-fields"), QStringLiteral("A")},
                              "[RESULT]\r\nError Code : structure X not found\r\n[END-RESULT]\r\n");
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.out.isEmpty());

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
