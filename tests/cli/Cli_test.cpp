#include "src/format/Encoders.h"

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

} // namespace
