/*
 * Tests the helpers around a test run and the report page. They cover naming the HTML output file,
 * judging whether a gateway reply failed, and turning a result block into page lines. They also
 * cover choosing the report mode from the source, building the report page URL and masking it for
 * logs, reading the diagnostics block, and taking the source out of a pretty-print reply. Request
 * data goes from sampleRequest into reportPageUrl and then into maskReportPageUrl. The masking
 * checks therefore rely on the parameter layout that the unmasked URL test pins down.
 */
#include "src/abap/TestRun.h"

#include <gtest/gtest.h>

using namespace kivo::abap;

namespace {

TEST(TestRunOutput, TimeStampedFileInTheTmpFolder)
{
    const QDateTime time(QDate(2026, 2, 3), QTime(9, 5, 7));
    // The path is the folder as given, including its trailing slash, then yyyyMMdd_HHmmss, an
    // underscore, the object name and ".html". Here 9:05:07 becomes 090507.
    EXPECT_EQ(testRunOutputPath(QStringLiteral("/app/tmp/"), time, QStringLiteral("ZTEST")),
              QStringLiteral("/app/tmp/20260203_090507_ZTEST.html"));
    // A name typed in the administrative client cannot lead out of the folder.
    EXPECT_EQ(testRunOutputPath(QStringLiteral("/app/tmp/"), time, QStringLiteral("../x\\y")),
              QStringLiteral("/app/tmp/20260203_090507_.._x_y.html"));
}

TEST(TestRunReply, ErrorOrLineMeansFailureCaseSensitively)
{
    // The check is a plain, case-sensitive substring test. "Error" anywhere counts, even in
    // "Errors found: 0", and so does "Line =". Lower-case "error" inside a result does not.
    EXPECT_TRUE(isRunFailure(QStringLiteral("Error : no token")));
    EXPECT_TRUE(isRunFailure(QStringLiteral("[RESULT]\r\nErrors found: 0\r\n[END-RESULT]")));
    EXPECT_TRUE(isRunFailure(QStringLiteral("Line =       3")));
    EXPECT_FALSE(isRunFailure(QStringLiteral("[RESULT]\r\nno error\r\n[END-RESULT]")));
}

TEST(TestRunReply, PlainResultBecomesAPageAndHtmlStaysAsItIs)
{
    const QString plain = QStringLiteral("[RESULT]\r\nHello\r\nWorld\r\n[END-RESULT]\r\n");
    // Plain result lines are wrapped in a minimal HTML document, with each line prefixed by
    // "<br/>". An empty entry comes before the closing tags.
    EXPECT_EQ(testRunPageLines(plain),
              (QStringList{QStringLiteral("<!DOCTYPE html><html><body>"), QStringLiteral("<br/>Hello"),
                           QStringLiteral("<br/>World"), QString(), QStringLiteral("</body></html>")}));

    // A result that is already markup, a whole document or a bare table, comes back as one
    // unchanged entry without the wrapper.
    for (const QString &html :
         {QStringLiteral("<html><body>x</body></html>"), QStringLiteral("<table><tr/></table>")})
        EXPECT_EQ(
            testRunPageLines(QStringLiteral("[RESULT]\r\n") + html + QStringLiteral("\r\n[END-RESULT]")),
            QStringList{html});
}

TEST(ReportMode, HtmlReportsByTheirName)
{
    // The mode is html when "REPORT HTML_" appears anywhere, in any case, even inside a string
    // literal. Runs of two blanks are halved in a single pass, so two blanks between the words
    // still match but three do not.
    const struct
    {
        const char *source;
        const char *mode;
    } cases[] = {
        {"REPORT HTML_X.", "html"},
        {"report  html_x.", "html"},  // two blanks: one pass makes one
        {"REPORT   HTML_X.", "text"}, // three blanks: one pass leaves two
        {"REPORT ZTEXT.\r\nWRITE 'REPORT html_'.", "html"},
        {"REPORT ZTEXT.", "text"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reportMode(QString::fromLatin1(c.source)), QString::fromLatin1(c.mode)) << c.source;
}

// Fills every field the URL reads, with a connection and a non-empty token, so each test can
// change one field from a working request.
ReportPageRequest sampleRequest()
{
    ReportPageRequest r;
    r.baseUrl = QStringLiteral("http://site/qor/report/");
    r.token = QStringLiteral("T0K3N");
    r.hasConnection = true;
    r.client = QStringLiteral("DEMO");
    r.objectName = QStringLiteral("ZREP");
    r.description = QStringLiteral("Sales");
    r.mode = QStringLiteral("html");
    r.sapGatewayUrl = QStringLiteral("http://gw:9010");
    r.email = QStringLiteral("a@x.org");
    r.password = QStringLiteral("pw?");
    return r;
}

TEST(ReportPageUrl, EveryPieceInOrderWithoutUrlEncoding)
{
    // The expected text fixes the order of the nine parameters. Token, folder, file name and mode
    // appear as typed, while title, gateway, client, user name and password appear transformed. No
    // value is percent-escaped.
    EXPECT_EQ(
        reportPageUrl(sampleRequest()),
        QStringLiteral("http://site/qor/report/?qor_token=T0K3N&qor_folder_model=DEMO&qor_file_name=ZREP"
                       "&qor_file_title=U2FsZXM=&qor_mode=html&sap_gateway=aHR0cDovL2d3OjkwMTA="
                       "&qor_client=REVNTw==&qor_username=YUB4Lm9yZw==&qor_password=cHc/"));
}

TEST(ReportPageUrl, TokenIsDefaultWithoutAConnectionOrToken)
{
    ReportPageRequest r = sampleRequest();
    r.hasConnection = false;
    // Both the missing connection and the empty token put the word default in place of the token.
    EXPECT_TRUE(reportPageUrl(r).startsWith(QStringLiteral("http://site/qor/report/?qor_token=default&")));
    r = sampleRequest();
    r.token.clear();
    EXPECT_TRUE(reportPageUrl(r).startsWith(QStringLiteral("http://site/qor/report/?qor_token=default&")));
}

TEST(ReportPageUrl, MaskedForTheLogAndTheOutput)
{
    // Masking swaps the token and password values for eight asterisks each and leaves the other
    // parameters alone. A default token stays readable, as the last check shows.
    const QString masked = maskReportPageUrl(reportPageUrl(sampleRequest()));
    EXPECT_FALSE(masked.contains(QStringLiteral("cHc/")));
    EXPECT_FALSE(masked.contains(QStringLiteral("T0K3N")));
    EXPECT_TRUE(masked.startsWith(
        QStringLiteral("http://site/qor/report/?qor_token=********&qor_folder_model=DEMO")));
    EXPECT_TRUE(masked.endsWith(QStringLiteral("&qor_password=********")));

    ReportPageRequest r = sampleRequest();
    r.hasConnection = false;
    EXPECT_TRUE(maskReportPageUrl(reportPageUrl(r)).contains(QStringLiteral("?qor_token=default&")));
}

TEST(Diagnostics, EveryFindingOfTheBlockInOrder)
{
    // Findings are "line;column;severity;message" lines between the block markers. A line that is
    // no finding and a line whose line part is not a number are both skipped. The message keeps
    // any later semicolons, as in "a ; in the text".
    const QString reply = QStringLiteral("Error : 2 findings\r\n[DIAGNOSTICS]\r\n"
                                         "4;1;Error;\"lv_b\" not found\r\n"
                                         "not a finding\r\n"
                                         "x;1;Error;bad line number\r\n"
                                         "9;12;Warning;a ; in the text\r\n"
                                         "[END-DIAGNOSTICS]\r\nLine =        4");
    const QList<Diagnostic> found = readDiagnostics(reply);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0), (Diagnostic{4, 1, QStringLiteral("Error"), QStringLiteral("\"lv_b\" not found")}));
    // isError holds for the Error severity and not for Warning.
    EXPECT_TRUE(found.at(0).isError());
    EXPECT_EQ(found.at(1).line, 9);
    EXPECT_EQ(found.at(1).column, 12);
    EXPECT_EQ(found.at(1).message, QStringLiteral("a ; in the text"));
    EXPECT_FALSE(found.at(1).isError());
    // Without a diagnostics block the list is empty, even though the reply reports an error and
    // names a line.
    EXPECT_TRUE(readDiagnostics(QStringLiteral("Error : x\r\nLine =        4")).isEmpty());
}

TEST(PrettyPrint, OnlyAResultBlockReplacesTheSource)
{
    // The text between the result markers comes back with its CRLF endings, and the word Error
    // inside the code does not count against it. A reply without a block, or an empty one, gives
    // no value, so the editor source can stay untouched.
    EXPECT_EQ(
        resultBlockText(QStringLiteral("[RESULT]\r\nREPORT z.\r\n  WRITE 'Error'.\r\n[END-RESULT]\r\n")),
        QStringLiteral("REPORT z.\r\n  WRITE 'Error'.\r\n"));
    EXPECT_FALSE(
        resultBlockText(QStringLiteral("Error : PRETTY is not available on this gateway yet")).has_value());
    EXPECT_FALSE(resultBlockText(QString()).has_value());
}

} // namespace
