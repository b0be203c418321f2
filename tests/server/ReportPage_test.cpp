/*
 * Tests the report page of the site server: reading its query, rendering the stored selection
 * form, filling ABAP placeholders, building the output page, and answerReportPage, which ties
 * these together through injected sign-in, load and run functions. The fixture records every call
 * to those functions, so tests can check which ones ran and with what arguments.
 */
#include "server/site/ReportPage.h"

#include <gtest/gtest.h>

using namespace kivo::server;

namespace {

// The query as a server sees the workbench's address: "+" of the unescaped Base64 decoded
// to a blank.
QMap<QString, QString> queryOf(const QString &url)
{
    // Only the first '=' splits a pair, so the '=' padding of Base64 values stays in the value. No
    // percent-decoding is done.
    QMap<QString, QString> query;
    const QString text = url.mid(url.indexOf(u'?') + 1);
    for (const QString &pair : text.split(u'&')) {
        const qsizetype eq = pair.indexOf(u'=');
        QString value = pair.mid(eq + 1);
        query.insert(pair.left(eq), value.replace(u'+', u' '));
    }
    return query;
}

TEST(ReportPage, ReadsTheAddressTheWorkbenchBuilds)
{
    // As the workbench builds it: Base64 pieces unescaped ("cD53Pys=" is "p>w?+").
    const QString url = QStringLiteral(
        "http://site/report/"
        "?qor_token=T0K&qor_folder_model=DEMO&qor_file_name=ZREP&qor_file_title=U2FsZXMgPj4+IH4="
        "&qor_mode=html&sap_gateway=aHR0cDovL2d3OjkwMTA=&qor_client=REVNTw==&qor_username=YUB4Lm9yZw=="
        "&qor_password=cD53Pys=");
    const std::optional<ReportPageRequest> r = readReportPageRequest(queryOf(url));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->token, QStringLiteral("T0K"));
    EXPECT_EQ(r->folder, QStringLiteral("DEMO"));
    EXPECT_EQ(r->fileName, QStringLiteral("ZREP"));
    EXPECT_EQ(r->title, QStringLiteral("Sales >>> ~"));
    EXPECT_EQ(r->mode, QStringLiteral("html"));
    EXPECT_EQ(r->sapGateway, QStringLiteral("http://gw:9010"));
    EXPECT_EQ(r->client, QStringLiteral("DEMO"));
    EXPECT_EQ(r->email, QStringLiteral("a@x.org"));
    EXPECT_EQ(r->password, QStringLiteral("p>w?+"));

    // Undecodable Base64 and a missing field each make the whole request unreadable, rather than
    // leaving one field empty.
    QMap<QString, QString> broken = queryOf(url);
    broken.insert(QStringLiteral("qor_password"), QStringLiteral("not base64!"));
    EXPECT_FALSE(readReportPageRequest(broken).has_value());
    broken.remove(QStringLiteral("qor_password"));
    EXPECT_FALSE(readReportPageRequest(broken).has_value());
}

TEST(ReportPage, FormShowsPostedValuesOrDefaultsAndRunsNoOtherCode)
{
    // Rows as the workbench's selection page generator writes them.
    const QString page = QStringLiteral(
        "<table class=\"saptable_selection\" style=\"width: 700px;\">\r\n"
        "    <td style=\"text-align: left; width: 400px;\"><input type=\"text\" id=\"P_BUKRS\" "
        "placeholder=\"Company code\" name=\"P_BUKRS\"\r\n"
        "      value=\"<?php if (isset($_POST['P_BUKRS'])){ echo $_POST['P_BUKRS']; }else{echo "
        "'1000';}?>\"></td>\r\n"
        "    <td style=\"text-align: left; width: 400px;\"><input type=\"text\" id=\"S_MATNR-LOW\" "
        "placeholder=\"S_MATNR\" name=\"S_MATNR-LOW\"\r\n"
        "      value=\"<?php if (isset($_POST['S_MATNR-LOW'])){ echo $_POST['S_MATNR-LOW']; }else{echo "
        "'';}?>\">&nbsp;-\r\n"
        "    <input type=\"text\" id=\"S_MATNR-HIGH\" name=\"S_MATNR-HIGH\"\r\n"
        "      value=\"<?php if (isset($_POST['S_MATNR-HIGH'])){ echo $_POST['S_MATNR-HIGH']; }else{echo "
        "'';}?>\"></td>\r\n"
        "</table>\r\n");
    // Each generated PHP value snippet becomes its posted value or, when nothing is posted for
    // that name, the default from its else branch. S_MATNR-LOW has '' as its default, so its value
    // is empty.
    const QString fresh = renderSelectionForm(page, {});
    EXPECT_FALSE(fresh.contains(QStringLiteral("<?")));
    EXPECT_TRUE(fresh.contains(QStringLiteral("name=\"P_BUKRS\"\r\n      value=\"1000\"></td>")));
    EXPECT_TRUE(fresh.contains(QStringLiteral("name=\"S_MATNR-LOW\"\r\n      value=\"\">&nbsp;-")));

    const QString posted =
        renderSelectionForm(page, {{QStringLiteral("P_BUKRS"), QStringLiteral("\"><script>x</script>")},
                                   {QStringLiteral("S_MATNR-HIGH"), QStringLiteral("M-99")}});
    // Posted values are HTML-escaped, so quotes and angle brackets stay inside the value attribute
    // as text.
    EXPECT_TRUE(posted.contains(QStringLiteral("value=\"&quot;&gt;&lt;script&gt;x&lt;/script&gt;\"></td>")));
    // S_MATNR-HIGH was posted and S_MATNR-LOW was not, so only the field that was posted takes a
    // posted value.
    EXPECT_TRUE(posted.contains(QStringLiteral("value=\"M-99\"></td>")));

    // Any other server code in a stored page is dropped, never run.
    EXPECT_EQ(renderSelectionForm(QStringLiteral("<p><?php system('id'); ?>x</p><?php echo 1;"), {}),
              QStringLiteral("<p>x</p>"));
}

TEST(ReportPage, PlaceholdersBecomeQuotedAbapLiterals)
{
    const QString source = QStringLiteral("  S_MATNR-LOW = '[S_MATNR-LOW]'. \r\n"
                                          "  P_MAXR = '[P_MAXR]'.\r\n"
                                          "  WRITE '[NOT PLACEHOLDER]'.\r\n");
    // A posted value is written inside the quotes with each ' doubled and its line break turned
    // into a blank, so the whole value stays one literal on one line. P_MAXR, which was not
    // posted, becomes ''. A bracketed text containing a blank is left as it is.
    const QString filled = fillPlaceholders(
        source, {{QStringLiteral("S_MATNR-LOW"), QStringLiteral("x'. DELETE FROM mara.\r\n*")}});
    EXPECT_EQ(filled, QStringLiteral("  S_MATNR-LOW = 'x''. DELETE FROM mara. *'. \r\n"
                                     "  P_MAXR = ''.\r\n"
                                     "  WRITE '[NOT PLACEHOLDER]'.\r\n"));
}

TEST(ReportPage, OutputAsHtmlOrEscapedText)
{
    // HTML output stays in a sandboxed frame: the page around it carries the credentials.
    EXPECT_EQ(reportOutputHtml(QStringLiteral("html"), QStringLiteral("<b>\"x\"</b>")),
              QStringLiteral(
                  "<iframe class=\"qor_output\" sandbox=\"\" style=\"width: 100%; height: 70vh; border: 0;\" "
                  "srcdoc=\"&lt;b&gt;&quot;x&quot;&lt;/b&gt;\"></iframe>"));
    EXPECT_EQ(reportOutputHtml(QStringLiteral("text"), QStringLiteral("a < b")),
              QStringLiteral("<pre>a &lt; b</pre>"));
    // The title is HTML-escaped, and the form HTML is placed as given inside a POST form to the
    // same address. The page also carries a script-src 'none' policy and a no-referrer meta tag.
    const QString page = reportPageHtml({QStringLiteral("Sales <1>"), QStringLiteral("<table></table>"),
                                         QString(), QStringLiteral("Runs are not available")});
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Sales &lt;1&gt;</title>")));
    EXPECT_TRUE(page.contains(QStringLiteral("script-src 'none'")));
    EXPECT_TRUE(page.contains(QStringLiteral("<meta name=\"referrer\" content=\"no-referrer\">")));
    EXPECT_TRUE(page.contains(QStringLiteral("<form method=\"post\" action=\"\">\r\n<table></table>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Runs are not available")));
    EXPECT_TRUE(uploadFailurePage(QStringLiteral("bad <name>")).contains(QStringLiteral("<body>")));
}

class ReportPageAnswers : public ::testing::Test
{
protected:
    ReportPageAnswers()
    {
        request.token = QStringLiteral("default");
        request.folder = QStringLiteral("demo");
        request.fileName = QStringLiteral("ZREP");
        request.mode = QStringLiteral("text");
        request.client = QStringLiteral("DEMO");
        request.email = QStringLiteral("a@x.org");
        request.password = QStringLiteral("pw");
        // Sign-in records the peer address it was given and maps the right credentials to client
        // DEMO; any other pair gets nullopt.
        services.signIn = [this](const QString &email, const QString &password, const QString &peer) {
            peers << peer;
            return email == QStringLiteral("a@x.org") && password == QStringLiteral("pw")
                       ? std::optional<QString>(QStringLiteral("DEMO"))
                       : std::nullopt;
        };
        // Each run records the client and the filled source it ran for, and answers with runReply,
        // which tests may change.
        services.run = [this](const ReportPageRequest &r, const QString &source) {
            ranFor << r.client;
            ranSources << source;
            return runReply;
        };
    }
    ReportPageAnswer answer(bool run, const QMap<QString, QString> &posted = {})
    {
        // The loader records the folder and name it was asked for, so tests can check it was never
        // reached.
        const auto load = [this](const QString &folder, const QString &name) -> std::optional<StoredReport> {
            loads << folder + u'/' + name;
            return stored;
        };
        return answerReportPage(request, load, posted, run, QStringLiteral("10.0.0.9"), services);
    }

    ReportPageRequest request;
    ReportPageServices services;
    std::optional<StoredReport> stored = StoredReport{
        QStringLiteral("P_MAXR = '[P_MAXR]'.\r\nWRITE P_MAXR."),
        QStringLiteral(
            "<input name=\"P_MAXR\" value=\"<?php if (isset($_POST['P_MAXR'])){ echo $_POST['P_MAXR']; "
            "}else{echo '50';}?>\">")};
    QString runReply = QStringLiteral("[RESULT]\r\n7 < 8\r\n[END-RESULT]\r\n");
    QStringList peers, loads, ranFor, ranSources;
};

TEST_F(ReportPageAnswers, OnlyTheAccountOfTheReportsClientSeesIt)
{
    // A request that could not be read gives 400.
    EXPECT_EQ(answerReportPage(std::nullopt, {}, {}, false, {}, services).status, 400);
    request.password = QStringLiteral("wrong");
    EXPECT_EQ(answer(false).status, 403);
    EXPECT_EQ(peers.last(), QStringLiteral("10.0.0.9"));
    request.password = QStringLiteral("pw");
    // The signed-in client is DEMO while the default folder is "demo", so the folder check ignores
    // case. OTHER differs and is refused before any load.
    request.folder = QStringLiteral("OTHER");
    EXPECT_EQ(answer(false).status, 403);
    EXPECT_TRUE(loads.isEmpty());
    request.folder = QStringLiteral("demo");
    stored.reset();
    const ReportPageAnswer missing = answer(false);
    // A report missing from the store gives 404 and a page naming the file and the client.
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.html.contains(QStringLiteral("No report ZREP is stored for client DEMO.")));
}

TEST_F(ReportPageAnswers, FormFirstThenTheRunWithThePostedValues)
{
    // Without a run, the form shows its default of 50 and nothing is run.
    const ReportPageAnswer form = answer(false);
    EXPECT_EQ(form.status, 200);
    EXPECT_TRUE(form.html.contains(QStringLiteral("<input name=\"P_MAXR\" value=\"50\">")));
    EXPECT_TRUE(ranSources.isEmpty());

    const ReportPageAnswer result = answer(true, {{QStringLiteral("P_MAXR"), QStringLiteral("7")}});
    // The posted 7 is put into the placeholder before the run and is also shown back in the form.
    EXPECT_EQ(ranSources, QStringList{QStringLiteral("P_MAXR = '7'.\r\nWRITE P_MAXR.")});
    EXPECT_EQ(ranFor, QStringList{QStringLiteral("DEMO")});
    EXPECT_TRUE(result.html.contains(QStringLiteral("<input name=\"P_MAXR\" value=\"7\">")));
    // In text mode the pre block holds just the text between [RESULT] and [END-RESULT], escaped.
    EXPECT_TRUE(result.html.contains(QStringLiteral("<pre>7 &lt; 8\r\n</pre>")));

    runReply = QStringLiteral("Error : syntax error: \"x\" not found\r\nLine =        1");
    // A reply that is an error rather than a result block is shown escaped.
    EXPECT_TRUE(answer(true).html.contains(QStringLiteral("Error : syntax error: &quot;x&quot; not found")));

    // With no run function the page says that runs are unavailable instead of running anything.
    services.run = nullptr;
    EXPECT_TRUE(
        answer(true).html.contains(QStringLiteral("Running reports is not available on this gateway.")));
}

} // namespace
