/*
 * Checks the framework design pages end to end: menuTreeHtml and itemContentHtml turn a
 * WebDesign's menu into nested HTML, DesignSignIns issues and verifies per-design cookies, and
 * Site::designPage serves a stored design under a "folder/id" address. The FrameworkSite fixture
 * installs stub sign-in and report-running services and stores a design through storeUpload. It
 * then drives designPage with GET and POST requests, carrying the cookie from a sign-in reply into
 * later calls. Menu items are addressed by their index in design.menu, as item= for pages and
 * frame= for framed custom HTML, and every report run is recorded in runs.
 */
#include "server/site/DesignSignIn.h"
#include "server/site/FrameworkPage.h"
#include "server/site/Site.h"

#include "src/format/WebDesignDocument.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kivo::server;
using kivo::format::WebDesign;
using kivo::format::WebMenuEntry;

namespace {

// Encodes the UTF-8 bytes as Base64; the Latin-1 conversion loses nothing because Base64 output is
// plain ASCII. Menu hints, URLs and HTML are stored in this form, so entry() encodes them here.
QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// A menu line as the designer writes it: type, hint, source, output, WebGUI URL, HTML, hidden.
WebMenuEntry entry(const QString &caption, int depth, const QString &type, const QString &hint = {},
                   const QString &url = {}, const QString &html = {}, bool hidden = false)
{
    // Field order: type, encoded hint, report source fixed to ZSALES, output mode fixed to "text",
    // encoded URL, encoded HTML, hidden flag ("-1" when hidden, "0" otherwise), and an empty last
    // field.
    return {caption,
            depth,
            {type, base64(hint), QStringLiteral("ZSALES"), QStringLiteral("text"), base64(url), base64(html),
             hidden ? QStringLiteral("-1") : QStringLiteral("0"), QString()}};
}

QString withoutLineEnds(QString text)
{
    // Removes only CRLF pairs so the expected markup can be written as one string; a lone line
    // feed or carriage return would remain and break the comparison.
    return text.remove(QStringLiteral("\r\n"));
}

QByteArray header(const HttpResponse &response, const QByteArray &name)
{
    // Header names compare case-insensitively, as in HTTP. The first match wins, and an absent
    // header yields an empty array, which tests use to check that no cookie was set.
    for (const auto &[key, value] : response.headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QString body(const HttpResponse &response)
{
    return QString::fromUtf8(response.body);
}

} // namespace

TEST(FrameworkMenu, NestsByTheCodecsParentsLeavesHiddenBranchesOutAndEscapes)
{
    WebDesign design;
    design.menu = {
        entry(QStringLiteral("Sales"), 0, QStringLiteral("0"), QStringLiteral("All about <sales>")),
        entry(QStringLiteral("Orders <b>&"), 1, QStringLiteral("1")),
        entry(QStringLiteral("Deep"), 3, QStringLiteral("3"), {}, {}, QStringLiteral("<p>x</p>")),
        entry(QStringLiteral("Secret"), 0, QStringLiteral("0"), {}, {}, {}, true),
        entry(QStringLiteral("Below secret"), 1, QStringLiteral("3")),
        entry(QStringLiteral("WebGUI"), 0, QStringLiteral("2"), {},
              QStringLiteral("https://sap.example/gui?a=1&b=2")),
        entry(QStringLiteral("Bad link"), 0, QStringLiteral("2"), {}, QStringLiteral("javascript:alert(1)")),
    };
    // Index 1 is passed as the current item, so only Orders gets swf_current. Traced: Sales (type
    // 0) is a group span with its escaped hint as title. Orders links with item=1. Deep at depth 3
    // nests only one level under Orders and links with item=2. Secret is hidden, so its depth-1
    // child disappears with it. The type 2 link opens in a new tab with & escaped, and the
    // javascript: link becomes a disabled span. Item numbers are indexes into design.menu, and the
    // & added to the address is written &amp;.
    EXPECT_EQ(
        withoutLineEnds(menuTreeHtml(design, QStringLiteral("?id=DEMO/QUJD"), 1)),
        QStringLiteral(
            "<ul><li><span class=\"swf_group\" title=\"All about &lt;sales&gt;\">Sales</span>"
            "<ul><li class=\"swf_current\"><a href=\"?id=DEMO/QUJD&amp;item=1\">Orders &lt;b&gt;&amp;</a>"
            "<ul><li><a href=\"?id=DEMO/QUJD&amp;item=2\">Deep</a></li></ul></li></ul></li>"
            "<li><a href=\"https://sap.example/gui?a=1&amp;b=2\" target=\"_blank\" "
            "rel=\"noopener noreferrer\">WebGUI</a></li>"
            "<li><span class=\"swf_disabled\">Bad link</span></li></ul>"));

    // A first line below the top level has nothing to hang under and is not shown.
    design.menu = {entry(QStringLiteral("Orphan"), 1, QStringLiteral("0")),
                   entry(QStringLiteral("Top"), 0, QStringLiteral("0"))};
    // Passing -1 marks no item as current.
    const QString tree = menuTreeHtml(design, QStringLiteral("?id=DEMO/QUJD"), -1);
    EXPECT_FALSE(tree.contains(QStringLiteral("Orphan")));
    EXPECT_TRUE(tree.contains(QStringLiteral("Top")));
}

TEST(FrameworkMenu, EntryContentByType)
{
    WebDesign design;
    design.menu = {
        entry(QStringLiteral("Custom"), 0, QStringLiteral("3"), {}, {},
              QStringLiteral("<script>x()</script>")),
        entry(QStringLiteral("Gui"), 0, QStringLiteral("2"), {}, QStringLiteral("http://sap.example/")),
        entry(QStringLiteral("Plain <i>"), 0, QStringLiteral("0"), QStringLiteral("a hint")),
    };
    // The design ID is percent-encoded (+ to %2B, / to %2F, = to %3D), so the only literal slash
    // left is the one after the folder.
    const QString address = designAddress(QStringLiteral("DEMO"), QStringLiteral("a+b/c="));
    EXPECT_EQ(address, QStringLiteral("?id=DEMO/a%2Bb%2Fc%3D"));
    // The custom HTML is never part of the page: a sandboxed frame loads it from its own address.
    const QString custom = itemContentHtml(design, address, 0);
    EXPECT_FALSE(custom.contains(QStringLiteral("<script>")));
    // Entry 0 is type 3, so its content is an iframe pointing at frame=0 of the same address
    // rather than the HTML itself.
    EXPECT_TRUE(custom.contains(QStringLiteral("src=\"?id=DEMO/a%2Bb%2Fc%3D&amp;frame=0\"")));
    EXPECT_TRUE(custom.contains(QStringLiteral("sandbox=\"allow-scripts")));
    // Type 2 gives a link to the entry's URL, and type 0 gives its caption escaped.
    EXPECT_TRUE(itemContentHtml(design, address, 1).contains(QStringLiteral("href=\"http://sap.example/\"")));
    EXPECT_TRUE(itemContentHtml(design, address, 2).contains(QStringLiteral("Plain &lt;i&gt;")));
    // The home page is shown only when it is active.
    design.homeHtml = QStringLiteral("<h1>Home</h1>");
    // Setting homeHtml alone is not enough: with homeActive false, the content for index -1 has no
    // home frame.
    EXPECT_FALSE(itemContentHtml(design, address, -1).contains(QStringLiteral("frame=home")));
    design.homeActive = true;
    EXPECT_TRUE(itemContentHtml(design, address, -1).contains(QStringLiteral("frame=home")));
}

TEST(DesignSignIns, ACookieOpensOnlyItsOwnDesignUntilItExpires)
{
    const DesignSignIns signIns;
    const qint64 now = 1'800'000'000;
    const QByteArray setCookie = signIns.signInCookie(QStringLiteral("DEMO"), QStringLiteral("QUJD"),
                                                      {QStringLiteral("DEMO"), QStringLiteral("a@x.example")},
                                                      QStringLiteral("/swf"), now);
    // The Set-Cookie value must carry HttpOnly and SameSite=Strict, so page scripts cannot read it
    // and cross-site requests do not send it.
    EXPECT_TRUE(setCookie.contains("; HttpOnly; SameSite=Strict"));
    // A browser sends back only name=value. The text before the first ';' is therefore taken, and
    // an unrelated cookie is put in front so the reader must find its own among others.
    const QByteArray cookie = "other=1; " + setCookie.left(setCookie.indexOf(';'));
    // The folder is given in lower case here and still matches, so the folder comparison ignores
    // case.
    const auto visitor = signIns.visitor(cookie, QStringLiteral("demo"), QStringLiteral("QUJD"), now);
    ASSERT_TRUE(visitor);
    EXPECT_EQ(visitor->email, QStringLiteral("a@x.example"));

    QByteArray tampered = cookie;
    // Changes one character of the payload two places before the first dot, writing B if it was A
    // and A otherwise, so the byte always differs and the signature no longer fits.
    tampered[tampered.indexOf('.') - 2] = tampered[tampered.indexOf('.') - 2] == 'A' ? 'B' : 'A';
    // Every row must be refused. The expired row checks at exactly issue time plus
    // kLifetimeSeconds, so the cookie is already invalid at that second.
    const struct
    {
        const char *what;
        QByteArray cookie;
        QString folder, stem;
        qint64 at;
    } refused[] = {
        {"expired", cookie, QStringLiteral("DEMO"), QStringLiteral("QUJD"),
         now + DesignSignIns::kLifetimeSeconds},
        {"another design", cookie, QStringLiteral("DEMO"), QStringLiteral("QUJE"), now},
        {"another client's design", cookie, QStringLiteral("OTHER"), QStringLiteral("QUJD"), now},
        {"changed payload", tampered, QStringLiteral("DEMO"), QStringLiteral("QUJD"), now},
        {"another gateway's key", cookie, QStringLiteral("DEMO"), QStringLiteral("QUJD"), now},
    };
    for (const auto &c : refused) {
        // A freshly constructed DesignSignIns reads the last row, and the test expects it to
        // refuse a cookie signed by another instance. Binding the temporary to a const reference
        // keeps it alive through the loop body.
        const DesignSignIns &reader =
            QByteArray(c.what) == "another gateway's key" ? DesignSignIns() : signIns;
        EXPECT_FALSE(reader.visitor(c.cookie, c.folder, c.stem, c.at)) << c.what;
    }
}

namespace {

// Fixture with one site in a temporary directory and a DEMO design stored under rawId. Its helpers
// put the id into the query of each designPage request, and signIn returns the cookie in the
// name=value form a browser sends back.
class FrameworkSite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReportPageServices services;
        // Stub account check: only the password "pw" passes, and the e-mail decides the client,
        // DEMO or OTHER; any other address is refused. The third argument is ignored.
        services.signIn = [](const QString &email, const QString &password,
                             const QString &) -> std::optional<QString> {
            if (password != u"pw")
                return std::nullopt;
            if (email == u"a@demo.example")
                return QStringLiteral("DEMO");
            if (email == u"b@other.example")
                return QStringLiteral("OTHER");
            return std::nullopt;
        };
        // Records each run with its request and source, then answers with a fixed result block so
        // page output can be checked.
        services.run = [this](const ReportPageRequest &request, const QString &source) {
            runs.append({request, source});
            return QStringLiteral("[RESULT]\r\nrows: 5\r\n[END-RESULT]\r\n");
        };
        site.setReportPageServices(services);

        design.title = QStringLiteral("Sales <Portal>");
        design.layout = QStringLiteral("layout-2");
        design.logo1 = QStringLiteral("http://img.example/logo.png");
        design.logo2 = QStringLiteral("ACME");
        design.homeHtml = QStringLiteral("<h1>Welcome home</h1>");
        design.homeActive = true;
        design.menu = {
            entry(QStringLiteral("Sales"), 0, QStringLiteral("0")),
            entry(QStringLiteral("Orders"), 1, QStringLiteral("1")),
            entry(QStringLiteral("Notes"), 1, QStringLiteral("3"), {}, {}, QStringLiteral("<b>n</b>"))};
        upload(QStringLiteral("DEMO"), rawId, design);
    }

    void upload(const QString &folder, const QString &designId, const WebDesign &what)
    {
        // The file name and content are percent-encoded for the form body; rawId holds a +, which
        // would otherwise decode as a space. The content is the written design, Base64-encoded
        // first.
        const QByteArray form = "qor_hostname=pc&qor_folder=" + folder.toUtf8() +
                                "&qor_file_name=" + designId.toUtf8().toPercentEncoding() + "&content=" +
                                kivo::format::writeWebDesign(what).toUtf8().toBase64().toPercentEncoding();
        // storeUpload answers text starting with "succeed" on success. An ASSERT in this void
        // helper returns only from the helper, not from the calling test.
        ASSERT_TRUE(site.storeUpload(QStringLiteral("swf"), form).startsWith(QStringLiteral("succeed")));
    }

    HttpResponse get(const QString &designId, const QByteArray &cookie = {},
                     QMap<QString, QString> query = {})
    {
        query.insert(QStringLiteral("id"), designId);
        // The request aggregate is, by position: query, form, a flag that is false here and true
        // for POST, the Cookie header, and the client address.
        return site.designPage({query, {}, false, cookie, QStringLiteral("127.0.0.1")});
    }

    HttpResponse post(const QString &designId, QMap<QString, QString> form, const QByteArray &cookie = {},
                      QMap<QString, QString> query = {})
    {
        query.insert(QStringLiteral("id"), designId);
        return site.designPage({query, form, true, cookie, QStringLiteral("127.0.0.1")});
    }

    QByteArray signIn(const QString &designId, const QString &email)
    {
        // Posts the stub's valid password. A failed sign-in sets no cookie, so the result would
        // then be empty.
        const HttpResponse reply = post(designId, {{QStringLiteral("username"), email},
                                                   {QStringLiteral("password"), QStringLiteral("pw")}});
        const QByteArray setCookie = header(reply, "Set-Cookie");
        // Keeps only name=value and drops attributes such as HttpOnly, as a browser does when it
        // sends the cookie back.
        return setCookie.left(setCookie.indexOf(';'));
    }

    QTemporaryDir dir;
    Site site{SiteSettings{QStringLiteral(KIVO_SOURCE_DIR "/data"), dir.path(), QStringLiteral("127.0.0.2"),
                           QStringLiteral("DEMO")}};
    WebDesign design;
    // Base64 of an e-mail address and a design name: holds "+", "/" and "=".
    const QString rawId = QStringLiteral("YUBkZW1v+Lm/leGFtcGxlX1NBTEVT=");
    const QString id = QStringLiteral("DEMO/") + rawId;
    // Filled by the run stub in call order.
    QList<std::pair<ReportPageRequest, QString>> runs;
};

} // namespace

TEST_F(FrameworkSite, SignInOpensTheMenuAndTheHomePageOfThatDesignOnly)
{
    // Without a cookie the page is the sign-in form. Title and logos come from the design, with
    // the title escaped, but no menu entry appears and the policy forbids scripts.
    const HttpResponse first = get(id);
    EXPECT_EQ(first.status, 200);
    EXPECT_TRUE(body(first).contains(QStringLiteral("<title>Sales &lt;Portal&gt;</title>")));
    EXPECT_TRUE(body(first).contains(QStringLiteral("<body class=\"swf layout-2\">")));
    EXPECT_TRUE(
        body(first).contains(QStringLiteral("<img class=\"swf_logo\" src=\"http://img.example/logo.png\"")));
    EXPECT_TRUE(body(first).contains(QStringLiteral("<span class=\"swf_logo\">ACME</span>")));
    EXPECT_TRUE(body(first).contains(QStringLiteral("id=\"qor_password\"")));
    EXPECT_FALSE(body(first).contains(QStringLiteral("Orders")));
    EXPECT_TRUE(header(first, "Content-Security-Policy").contains("script-src 'none'"));
    // Framed content also needs a sign-in and is refused with 403 instead of showing the form.
    EXPECT_EQ(get(id, {}, {{QStringLiteral("frame"), QStringLiteral("home")}}).status, 403);
    // The workbench fetches pages with an empty form: that is no sign-in attempt.
    EXPECT_EQ(post(id, {}).status, 200);

    // Each refusal answers 403 with its message and sets no cookie; an account of another client
    // is refused even with the right password.
    const struct
    {
        const char *email, *password, *message;
    } refused[] = {
        {"a@demo.example", "wrong", "Sign-in failed: the e-mail address or the password is wrong."},
        {"b@other.example", "pw", "This account belongs to another client"},
        {"", "", "Enter your e-mail address and your password."},
    };
    for (const auto &c : refused) {
        const HttpResponse reply = post(id, {{QStringLiteral("username"), QString::fromUtf8(c.email)},
                                             {QStringLiteral("password"), QString::fromUtf8(c.password)}});
        EXPECT_EQ(reply.status, 403) << c.email;
        EXPECT_TRUE(body(reply).contains(QString::fromUtf8(c.message))) << c.email;
        EXPECT_TRUE(header(reply, "Set-Cookie").isEmpty()) << c.email;
    }

    const HttpResponse signedIn = post(id, {{QStringLiteral("username"), QStringLiteral("a@demo.example")},
                                            {QStringLiteral("password"), QStringLiteral("pw")}});
    // Success answers 303 and points Location at the design's own address as built by
    // designAddress.
    EXPECT_EQ(signedIn.status, 303);
    EXPECT_EQ(header(signedIn, "Location"), designAddress(QStringLiteral("DEMO"), rawId).toUtf8());
    EXPECT_FALSE(header(signedIn, "Set-Cookie").contains("pw"));
    // Signs in again through the helper only to obtain the cookie.
    const QByteArray cookie = signIn(id, QStringLiteral("a@demo.example"));

    const HttpResponse page = get(id, cookie);
    EXPECT_TRUE(body(page).contains(QStringLiteral(">Orders</a>")));
    EXPECT_TRUE(body(page).contains(QStringLiteral("Signed in as a@demo.example")));
    EXPECT_FALSE(body(page).contains(QStringLiteral("Welcome home"))) << "the home page is only framed";
    const HttpResponse home = get(id, cookie, {{QStringLiteral("frame"), QStringLiteral("home")}});
    // frame=home returns the stored home HTML alone, under a Content-Security-Policy that begins
    // with a sandbox directive allowing scripts.
    EXPECT_EQ(body(home), QStringLiteral("<h1>Welcome home</h1>"));
    EXPECT_TRUE(header(home, "Content-Security-Policy").startsWith("sandbox allow-scripts"));
    // frame=2 is Notes, the type 3 entry at index 2, and its HTML comes back unchanged.
    EXPECT_EQ(body(get(id, cookie, {{QStringLiteral("frame"), QStringLiteral("2")}})),
              QStringLiteral("<b>n</b>"));

    // The same ID in another client's folder, and another design of the same client, ask anew.
    upload(QStringLiteral("OTHER"), rawId, design);
    upload(QStringLiteral("DEMO"), QStringLiteral("T3RoZXI="), design);
    // The cookie is bound to both folder and design ID, so both addresses show the sign-in form
    // again and refuse the home frame.
    for (const QString &other : {QStringLiteral("OTHER/") + rawId, QStringLiteral("DEMO/T3RoZXI=")}) {
        EXPECT_TRUE(body(get(other, cookie)).contains(QStringLiteral("id=\"qor_password\"")))
            << other.toStdString();
        EXPECT_EQ(get(other, cookie, {{QStringLiteral("frame"), QStringLiteral("home")}}).status, 403);
    }

    // Sign-out sends the cookie and gets it cleared with Max-Age=0.
    const HttpResponse out = post(id, {{QStringLiteral("qor_sign_out"), QStringLiteral("1")}}, cookie);
    EXPECT_EQ(out.status, 303);
    EXPECT_TRUE(header(out, "Set-Cookie").contains("Max-Age=0"));
}

TEST_F(FrameworkSite, LoginHtmlOfADesignIsServedOnItsOwnPageOnly)
{
    WebDesign own = design;
    // The custom login form replaces the built-in one only on OTHER/T3du and only while
    // loginActive is set; the DEMO design keeps the plain form.
    own.loginHtml = QStringLiteral("<form method=\"post\"><input name=\"username\" id=\"own_login\"></form>");
    own.loginActive = true;
    upload(QStringLiteral("OTHER"), QStringLiteral("T3du"), own);
    EXPECT_TRUE(body(get(QStringLiteral("OTHER/T3du"))).contains(QStringLiteral("id=\"own_login\"")));
    EXPECT_FALSE(body(get(id)).contains(QStringLiteral("own_login")));
    // An inactive login page gives the plain form.
    own.loginActive = false;
    upload(QStringLiteral("OTHER"), QStringLiteral("T3du"), own);
    EXPECT_FALSE(body(get(QStringLiteral("OTHER/T3du"))).contains(QStringLiteral("own_login")));
}

TEST_F(FrameworkSite, AddressesThatNameNoStoredDesignOrPageAnswer404)
{
    const QByteArray cookie = signIn(id, QStringLiteral("a@demo.example"));
    // Each address must give a short 404 page: an unknown design or folder, path traversal in the
    // folder or ID, a folder without an ID, no id at all, item 3 past the three menu entries, a
    // non-numeric item, frame on an entry that is not custom HTML, and traversal in frame.
    const struct
    {
        QString designId;
        QMap<QString, QString> query;
    } cases[] = {
        {QStringLiteral("DEMO/bm90aGVyZQ=="), {}},
        {QStringLiteral("NOBODY/") + rawId, {}},
        {QStringLiteral("../DEMO/") + rawId, {}},
        {QStringLiteral("DEMO/../../accounts.txt"), {}},
        {QStringLiteral("DEMO"), {}},
        {QString(), {}},
        {id, {{QStringLiteral("item"), QStringLiteral("3")}}},
        {id, {{QStringLiteral("item"), QStringLiteral("x")}}},
        {id, {{QStringLiteral("frame"), QStringLiteral("1")}}}, // a QOR ABAP entry
        {id, {{QStringLiteral("frame"), QStringLiteral("../x")}}},
    };
    for (const auto &c : cases) {
        const HttpResponse reply = get(c.designId, cookie, c.query);
        EXPECT_EQ(reply.status, 404) << c.designId.toStdString() << " " << c.query.firstKey().toStdString();
        EXPECT_TRUE(body(reply).startsWith(QStringLiteral("<!DOCTYPE html>")));
        // Under 400 bytes: a short HTML document rather than a full framework page.
        EXPECT_LT(reply.body.size(), 400);
    }
}

TEST_F(FrameworkSite, ADesignThatCannotBeReadAnswersAShortPage)
{
    // The stored content is not a complete design, and it carries no qor_hostname. storeUpload
    // still accepts it; the failure shows only when the page is built, as a 500 with a short
    // message.
    const QByteArray form = "qor_folder=DEMO&qor_file_name=QkFE&content=" +
                            QByteArray("[MENU]\r\nA~one~\r\n[END-MENU]\r\n").toBase64().toPercentEncoding();
    ASSERT_TRUE(site.storeUpload(QStringLiteral("swf"), form).startsWith(QStringLiteral("succeed")));
    const HttpResponse reply = get(QStringLiteral("DEMO/QkFE"));
    EXPECT_EQ(reply.status, 500);
    EXPECT_TRUE(body(reply).contains(QStringLiteral("<h1>Design cannot be shown</h1>")));
}

TEST_F(FrameworkSite, QorAbapEntryRunsItsUploadedReportForTheSignedInAccount)
{
    const QByteArray cookie = signIn(id, QStringLiteral("a@demo.example"));
    const QMap<QString, QString> orders{{QStringLiteral("item"), QStringLiteral("1")}};
    // Orders is entry 1, type 1, with source ZSALES; until that report is uploaded, the page says
    // so.
    EXPECT_TRUE(
        body(get(id, cookie, orders)).contains(QStringLiteral("The report ZSALES has not been uploaded")));

    // The upload carries Base64 source and a selection screen whose value is an isset/echo
    // expression in PHP style. With nothing posted, the rendered form shows the else branch, 10.
    const QByteArray report =
        "qor_folder=DEMO&qor_file_name=ZSALES&abap=test&sourcecode=" +
        QByteArray("REPORT ZSALES.\r\nPARAMETERS P_MAX TYPE I.\r\nWRITE '[P_MAX]'.\r\n")
            .toBase64()
            .toPercentEncoding() +
        "&selection=" +
        QByteArray("<input name=\"P_MAX\" value=\"<?php if (isset($_POST['P_MAX'])){ echo $_POST['P_MAX']; "
                   "}else{echo '10';}?>\">")
            .toBase64()
            .toPercentEncoding();
    ASSERT_TRUE(site.storeUpload(QStringLiteral("swf"), report).startsWith(QStringLiteral("succeed")));
    const QString form = body(get(id, cookie, orders));
    EXPECT_TRUE(form.contains(QStringLiteral("value=\"10\"")));
    // Showing the form runs nothing.
    EXPECT_TRUE(runs.isEmpty());
    // Strangers and other clients' accounts run nothing.
    post(id, {{QStringLiteral("P_MAX"), QStringLiteral("5")}}, {}, orders);
    EXPECT_TRUE(runs.isEmpty());

    // With the cookie there is exactly one run. It gets the signed-in client and e-mail, token
    // "default", the entry's output mode "text", and source where [P_MAX] became the posted 5. The
    // lines inside the result block appear in a pre element, and the form echoes 5.
    const QString ran = body(post(id, {{QStringLiteral("P_MAX"), QStringLiteral("5")}}, cookie, orders));
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].first.client, QStringLiteral("DEMO"));
    EXPECT_EQ(runs[0].first.email, QStringLiteral("a@demo.example"));
    EXPECT_EQ(runs[0].first.token, QStringLiteral("default"));
    EXPECT_EQ(runs[0].first.mode, QStringLiteral("text"));
    EXPECT_TRUE(runs[0].second.contains(QStringLiteral("WRITE '5'.")));
    EXPECT_TRUE(ran.contains(QStringLiteral("<pre>rows: 5\r\n</pre>")));
    EXPECT_TRUE(ran.contains(QStringLiteral("value=\"5\"")));
}
