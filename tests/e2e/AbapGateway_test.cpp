/*
 * Runs ABAP source through sapAbapExe against a demo gateway that is started once for the whole
 * suite, and checks the RUN, CHECK, VIEW and PRETTY modes by the text of their replies.
 * SetUpTestSuite starts the gateway and fetches one token that every test shares. SetUp skips each
 * test when the gateway or the token is missing, so a failed start shows up as skipped tests
 * rather than failures in every case. exe fills in ZQOR_CORE and the gateway's sapUrl around each
 * call, and result picks the RESULT section out of a reply as separate lines.
 */
#include "src/format/Encoders.h"
#include "src/format/Sections.h"
#include "src/gateway/CurlTransport.h"
#include "src/gateway/WebServicesQOR.h"
#include "tests/support/DemoSapConnection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kivo::gateway;
using namespace kivo::format;
using kivo::test::GatewayProcess;

// Test Run, Check, Upload and Pretty Print through the workbench's own gateway call, against a
// demo gateway on this program's own loopback address.
class AbapGateway : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_gateway = kivo::test::startSuiteGateway(QStringLiteral("127.0.0.43"), 18143);
        CurlTransport transport;
        s_token = kivo::test::demoSapToken(*s_gateway, transport);
        // A fatal assertion here only returns from SetUpTestSuite; the tests then find the empty
        // token in SetUp and skip.
        ASSERT_FALSE(s_token.isEmpty()) << s_gateway->output().toStdString();
    }
    static void TearDownTestSuite() { s_gateway.reset(); }
    void SetUp() override
    {
        if (!s_gateway || !s_gateway->isRunning() || s_token.isEmpty())
            GTEST_SKIP() << "the gateway did not start";
    }

    // Keeps the demo user's credentials and replaces only the url, so the same account can reach
    // either the sap or the gateway address.
    static Endpoint endpoint(const QString &url)
    {
        Endpoint e = s_gateway->endpointFor(s_gateway->demoUser());
        e.url = url;
        return e;
    }
    // With an empty name the second program name is empty too; with a name, ZQORTMP goes along
    // with it. Only the upload test passes a name and a third argument.
    QString exe(const QString &mode, const QString &source, const QString &name = {},
                const QString &third = {})
    {
        return sapAbapExe(m_transport, endpoint(s_gateway->sapUrl()), s_token, QStringLiteral("ZQOR_CORE"),
                          mode, name, name.isEmpty() ? QString() : QStringLiteral("ZQORTMP"), third, source)
            .text;
    }
    // Splits twice: readSection takes the reply as lines and returns the section's text, which is
    // then split into that section's own lines.
    static QStringList result(const QString &reply)
    {
        return splitLines(readSection(QStringLiteral("RESULT"), splitLines(reply)));
    }

    static std::unique_ptr<GatewayProcess> s_gateway;
    static QString s_token;
    CurlTransport m_transport;
};

std::unique_ptr<GatewayProcess> AbapGateway::s_gateway;
QString AbapGateway::s_token;

TEST_F(AbapGateway, TheSeededDemoReportRunsAgainstTheDemoTables)
{
    const QString document =
        fileDownload(m_transport, endpoint(s_gateway->gatewayUrl()), QStringLiteral("private"),
                     QStringLiteral("sap\\source"), QStringLiteral("DEMO_SALES.src"))
            .text;
    // The stored document keeps the report encoded in its SOURCE section; the trimmed text is
    // decoded back into ABAP, which must begin with REPORT.
    const QString source = decodeSixBit(readSectionText(QStringLiteral("SOURCE"), document).trimmed(), 0);
    ASSERT_TRUE(source.startsWith(QStringLiteral("REPORT"))) << document.toStdString();

    const QString reply = exe(QStringLiteral("RUN"), source);
    EXPECT_FALSE(reply.contains(QStringLiteral("Error"))) << reply.toStdString();
    const QStringList lines = result(reply);
    ASSERT_GE(lines.size(), 5) << reply.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Sales orders of company code 1000, largest first"));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("orders in total")));

    // A clean CHECK reply carries no 'Line = ' marker, which is how the next test sees a faulty
    // line reported.
    EXPECT_FALSE(exe(QStringLiteral("CHECK"), source).contains(QStringLiteral("Line = ")));
}

TEST_F(AbapGateway, CheckNamesTheFaultyLineInTheLastEightCharacters)
{
    QStringList lines = {QStringLiteral("REPORT zcheck.")};
    for (int i = 2; i < 12; ++i)
        lines << QStringLiteral("WRITE / 'line %1'.").arg(i);
    lines << QStringLiteral("WRITE / lv_unknown.");
    const QString reply = exe(QStringLiteral("CHECK"), lines.join(QStringLiteral("\r\n")));
    ASSERT_TRUE(reply.contains(QStringLiteral("Line = "))) << reply.toStdString();
    EXPECT_EQ(reply.right(8).trimmed().toInt(), 12) << reply.toStdString();
    EXPECT_TRUE(reply.contains(QStringLiteral("[DIAGNOSTICS]")));
}

TEST_F(AbapGateway, UploadCreatesTheZqorProgramAndPrettyPrintAnswersTheText)
{
    const QString source = QStringLiteral("report zqor_e2e.\r\nwrite 'uploaded'.");
    EXPECT_TRUE(
        exe(QStringLiteral("VIEW"), source, QStringLiteral("E2E_UPLOAD"), QStringLiteral("From the test"))
            .startsWith(QStringLiteral("Program ZQOR_E2E_UPLOAD created")));
    // Uploading under the same name a second time replaces the program instead of failing.
    const QString again =
        exe(QStringLiteral("VIEW"), source, QStringLiteral("E2E_UPLOAD"), QStringLiteral("Again"));
    EXPECT_TRUE(again.startsWith(QStringLiteral("Program ZQOR_E2E_UPLOAD replaced"))) << again.toStdString();
    EXPECT_FALSE(again.contains(QStringLiteral("Error")));

    // PRETTY answers the formatted text in RESULT: the keywords are upper-cased and the rest of
    // each line is kept as it was.
    EXPECT_EQ(result(exe(QStringLiteral("PRETTY"), source)),
              (QStringList{QStringLiteral("REPORT zqor_e2e."), QStringLiteral("WRITE 'uploaded'.")}));
}

} // namespace
