/*
 * Checks the gateway request layer through a FakeTransport that records each HttpRequest and
 * answers with queued replies or failures. A shared table of BodyCase entries pairs each operation
 * call with the URL and byte-exact body it must send, and the same table is replayed against a
 * refused connection. Further tests cover which missing values stop a call before anything is
 * sent, how reply bytes are decoded by declared charset and trimmed, and how Basic authorization
 * is built. The last tests cover form posts and plain web fetches with their headers, timeouts and
 * blank escaping.
 */
#include "src/format/Encoders.h"
#include "src/gateway/WebServicesQOR.h"
#include "tests/support/FakeTransport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace kivo::gateway;
using namespace kivo::format;
using kivo::test::FakeTransport;

namespace {

// The three endpoints share one account and differ only in URL, so each case's expected url shows
// where an operation posts: the repository and file calls go to kGateway, the sap* calls to kSap
// and the sql* calls to kSql.
const Endpoint kGateway{QStringLiteral("http://gw:9900"), QStringLiteral("DEMO"), QStringLiteral("me@x.org"),
                        QStringLiteral("pw")};
const Endpoint kSap{QStringLiteral("http://gw:9010"), QStringLiteral("DEMO"), QStringLiteral("me@x.org"),
                    QStringLiteral("pw")};
const Endpoint kSql{QStringLiteral("http://gw:9020"), QStringLiteral("DEMO"), QStringLiteral("me@x.org"),
                    QStringLiteral("pw")};

// The empty fourth value still travels as an empty line between NPL and 001 in the sapLogon body.
const SapLogonValues kLogon{QStringLiteral("sap1"), QStringLiteral("00"),  QStringLiteral("NPL"),   QString(),
                            QStringLiteral("001"),  QStringLiteral("DEV"), QStringLiteral("secret")};

using Call = std::function<GatewayResult(Transport &)>;

// One operation under test: the call to make against a transport, plus the exact URL and body
// bytes it must produce.
struct BodyCase
{
    const char *name;
    Call call;
    QString url;
    QByteArray body;
};

const QString kConn = QStringLiteral("Driver={SQLite3};Database=/d.db;");

// Every body starts with a qor_data/<operation>/ path and the endpoint's DEMO value, then
// CRLF-separated arguments. Some bodies end with CRLF and others do not, so the comparison pins
// the trailing separator too.
QList<BodyCase> bodyCases()
{
    return {
        {"userChangePassword",
         [](Transport &t) { return userChangePassword(t, kGateway, QStringLiteral("new")); }, kGateway.url,
         "qor_data/qor_user_change_password/DEMO\r\nKIVO\r\nYm1WMw=="},
        {"getInfoHitsTotal", [](Transport &t) { return getInfoHitsTotal(t, kGateway); }, kGateway.url,
         "qor_data/qor_get_info_hits_total/DEMO\r\nKIVO"},
        {"gatewayLogon", [](Transport &t) { return gatewayLogon(t, kGateway); }, kGateway.url,
         "qor_data/qor_logon/DEMO\r\nKIVO"},
        {"libDownload",
         [](Transport &t) { return libDownload(t, kGateway, QStringLiteral("sap_lib_alv.src")); },
         kGateway.url, "qor_data/qor_lib_download/DEMO\r\nsap_lib_alv.src"},
        {"fileList",
         [](Transport &t) {
             // The backslash in the folder passes through unchanged, and the file list, check,
             // upload, download and delete bodies all close with a CRLF after their last field.
             return fileList(t, kGateway, QStringLiteral("public"), QStringLiteral("sap\\source"));
         },
         kGateway.url, "qor_data/qor_file_list-public/DEMO\r\nsap\\source\r\n"},
        {"fileCheck",
         [](Transport &t) {
             // The access value becomes part of the path (qor_file_check-private) rather than a
             // body line.
             return fileCheck(t, kGateway, QStringLiteral("private"), QStringLiteral("sap\\connection"),
                              QStringLiteral("TEST1.sapc"));
         },
         kGateway.url, "qor_data/qor_file_check-private/DEMO\r\nsap\\connection\r\nTEST1.sapc\r\n"},
        {"fileUpload",
         [](Transport &t) {
             // The ü in the uploaded text reaches the body as its two UTF-8 bytes, and a CRLF is
             // appended after the text.
             return fileUpload(t, kGateway, QStringLiteral("private"), QStringLiteral("etl"),
                               QStringLiteral("A.etl"), QStringLiteral("[ETL]\r\nü\r\n[END-ETL]"));
         },
         kGateway.url,
         "qor_data/qor_file_upload-private/DEMO\r\netl\r\nA.etl\r\n[ETL]\r\n\xc3\xbc\r\n[END-ETL]\r\n"},
        {"fileDownload",
         [](Transport &t) {
             return fileDownload(t, kGateway, QStringLiteral("private"), QStringLiteral("etl"),
                                 QStringLiteral("A.etl"));
         },
         kGateway.url, "qor_data/qor_file_download-private/DEMO\r\netl\r\nA.etl\r\n"},
        {"fileDelete",
         [](Transport &t) {
             return fileDelete(t, kGateway, QStringLiteral("public"), QStringLiteral("etl"),
                               QStringLiteral("A.etl"));
         },
         kGateway.url, "qor_data/qor_file_delete-public/DEMO\r\netl\r\nA.etl\r\n"},
        {"sapLogon", [](Transport &t) { return sapLogon(t, kSap, kLogon); }, kSap.url,
         "qor_data/sap_logon/DEMO\r\nsap1\r\n00\r\nNPL\r\n\r\n001\r\nDEV\r\nsecret"},
        {"sapAbapExe",
         [](Transport &t) {
             // The action is sent upper-cased (run becomes RUN) and followed by a REALTIME line.
             // The three filled optional values are followed by one '-' line before the source.
             return sapAbapExe(t, kSap, QStringLiteral("TOK"), QStringLiteral("ZQOR_CORE"),
                               QStringLiteral("run"), QStringLiteral("ZPROG"), QStringLiteral("T1"),
                               QStringLiteral("X"), QStringLiteral("REPORT z.\r\nWRITE 1."));
         },
         kSap.url,
         "qor_data/sap_abap_exe/DEMO\r\nTOK\r\nZQOR_CORE\r\nRUN\r\nREALTIME\r\nZPROG\r\nT1\r\nX\r\n-\r\n"
         "REPORT z.\r\nWRITE 1."},
        {"sapAbapExe dashes",
         [](Transport &t) {
             // With all three optional values empty, four '-' lines precede the source, and Check
             // is sent as CHECK.
             return sapAbapExe(t, kSap, QStringLiteral("TOK"), QStringLiteral("ZQOR_CORE"),
                               QStringLiteral("Check"), {}, {}, {}, QStringLiteral("WRITE 1."));
         },
         kSap.url,
         "qor_data/sap_abap_exe/DEMO\r\nTOK\r\nZQOR_CORE\r\nCHECK\r\nREALTIME\r\n-\r\n-\r\n-\r\n-\r\nWRITE "
         "1."},
        {"sapAbapList",
         [](Transport &t) {
             // The pattern is followed by '~' and the body closes with CRLF; sapAbapDownload below
             // treats its program name the same way.
             return sapAbapList(t, kSap, QStringLiteral("TOK"), QStringLiteral("ZQOR_CORE"),
                                QStringLiteral("list"), QStringLiteral("Z*"));
         },
         kSap.url, "qor_data/sap_abap_list/DEMO\r\nTOK\r\nZQOR_CORE\r\nLIST\r\nREALTIME\r\nZ*~\r\n"},
        {"sapAbapDownload",
         [](Transport &t) {
             return sapAbapDownload(t, kSap, QStringLiteral("TOK"), QStringLiteral("ZQOR_CORE"),
                                    QStringLiteral("download"), QStringLiteral("ZPROG"));
         },
         kSap.url,
         "qor_data/sap_abap_download/DEMO\r\nTOK\r\nZQOR_CORE\r\nDOWNLOAD\r\nREALTIME\r\nZPROG~\r\n"},
        {"sapInbound",
         [](Transport &t) {
             // The file name appears twice: once with '~' after REALTIME, and again after two
             // empty lines, directly before the data.
             return sapInbound(t, kSap, QStringLiteral("TOK"), QStringLiteral("ZQOR_CORE"),
                               QStringLiteral("ZP.txt"), QStringLiteral("a;b;"));
         },
         kSap.url,
         "qor_data/sap_inbound/"
         "DEMO\r\nTOK\r\nZQOR_CORE\r\nINBOUND\r\nREALTIME\r\nZP.txt~\r\n\r\n\r\nZP.txt\r\na;b;"},
        {"sqlLogon", [](Transport &t) { return sqlLogon(t, kSql, kConn); }, kSql.url,
         "qor_data/sql_logon/DEMO\r\n" + encodeSixBit(kConn, 1).toLatin1()},
        {"sqlExe",
         [](Transport &t) { return sqlExe(t, kSql, kConn, QStringLiteral("select 1"), QStringLiteral("|")); },
         kSql.url,
         "qor_data/sql_exe/DEMO\r\n" + encodeSixBit(kConn, 1).toLatin1() + "\r\n" +
             encodeSixBit(QStringLiteral("select 1"), 0).toLatin1() + "\r\n|"},
        // Values travel as Base64 beside the statement, one row per line: "~" or a line
        // break in a value cannot split it, and nothing of a value reaches the statement text.
        {"sqlExeRows",
         [](Transport &t) {
             // The rows hold a '~', a CRLF, a quote and a null QString. The body puts ';' on its
             // own line after the encoded statement, then one line per row, with '~' after each
             // value; the null value leaves nothing before its '~'.
             return sqlExeRows(
                 t, kSql, kConn, QStringLiteral("insert into t values (?, ?)"),
                 {{QStringLiteral("a~b"), QString()}, {QStringLiteral("ü\r\n'x"), QStringLiteral("2")}});
         },
         kSql.url,
         "qor_data/sql_exe/DEMO\r\n" + encodeSixBit(kConn, 1).toLatin1() + "\r\n" +
             encodeSixBit(QStringLiteral("insert into t values (?, ?)"), 0).toLatin1() +
             "\r\n;\r\nYX5i~~\r\nw7wNCid4~Mg==~"},
    };
}

// Each case gets its own FakeTransport with one " OK\r\n" reply, so text equal to OK shows the
// reply was read and trimmed. The headers are the same for every operation, and Authorization is
// Basic plus the Base64 of the endpoint's user and password joined by ':'.
TEST(Operations, SendByteExactBodiesWithTheGatewayHeaders)
{
    for (const BodyCase &c : bodyCases()) {
        FakeTransport transport;
        transport.replyWith(" OK\r\n");
        const GatewayResult result = c.call(transport);
        EXPECT_EQ(result.status, ReplyStatus::Replied) << c.name;
        EXPECT_EQ(result.text, QStringLiteral("OK")) << c.name;
        // ASSERT ends the whole test here, not only this case, because requests.first() below
        // needs a recorded request.
        ASSERT_EQ(transport.requests.size(), 1) << c.name;
        const HttpRequest &r = transport.requests.first();
        EXPECT_EQ(r.url, c.url) << c.name;
        EXPECT_EQ(r.body, c.body) << c.name;
        EXPECT_EQ(transport.header(0, "Content-Type"), "text/plain;charset=utf-8;") << c.name;
        EXPECT_EQ(transport.header(0, "Accept-Charset"), "ISO-8859-1") << c.name;
        EXPECT_EQ(transport.header(0, "Accept-Encoding"), "UTF-8") << c.name;
        EXPECT_EQ(transport.header(0, "Authorization"), "Basic " + QByteArray("me@x.org:pw").toBase64())
            << c.name;
    }
}

// failNext makes the next send fail with the given message. Whichever endpoint an operation uses,
// it must pass that message through as error and leave text empty.
TEST(Operations, UnreachableGatewayIsATransportErrorForEveryOperation)
{
    for (const BodyCase &c : bodyCases()) {
        FakeTransport transport;
        transport.failNext(QStringLiteral("Connection refused"));
        const GatewayResult result = c.call(transport);
        EXPECT_EQ(result.status, ReplyStatus::TransportError) << c.name;
        EXPECT_EQ(result.error, QStringLiteral("Connection refused")) << c.name;
        EXPECT_TRUE(result.text.isEmpty()) << c.name;
    }
}

// A call whose arguments lack one required value.
struct MissingCase
{
    const char *name;
    Call call;
};

TEST(Operations, MissingRequiredValueSendsNothing)
{
    const QString tok = QStringLiteral("TOK");
    const QString core = QStringLiteral("ZQOR_CORE");
    const QString src = QStringLiteral("WRITE 1.");
    // Copies of the endpoints with one field cleared. The lambdas below capture them by reference,
    // which holds because every call runs inside this scope.
    Endpoint noUser = kSap;
    noUser.user.clear();
    Endpoint noPassword = kSql;
    noPassword.password.clear();
    Endpoint noUrl = kGateway;
    noUrl.url.clear();
    // Returns kLogon with the member chosen by a pointer-to-member cleared, so one helper covers
    // each logon field.
    const auto logonWithout = [](QString SapLogonValues::*field) {
        SapLogonValues v = kLogon;
        v.*field = QString();
        return v;
    };
    const QList<MissingCase> cases = {
        {"address", [&](Transport &t) { return gatewayLogon(t, noUrl); }},
        {"library name", [](Transport &t) { return libDownload(t, kGateway, {}); }},
        {"list folder", [](Transport &t) { return fileList(t, kGateway, QStringLiteral("private"), {}); }},
        {"check name",
         [](Transport &t) {
             return fileCheck(t, kGateway, QStringLiteral("private"), QStringLiteral("etl"), {});
         }},
        {"upload text",
         [](Transport &t) {
             return fileUpload(t, kGateway, QStringLiteral("private"), QStringLiteral("etl"),
                               QStringLiteral("a"), {});
         }},
        {"download folder",
         [](Transport &t) {
             return fileDownload(t, kGateway, QStringLiteral("private"), {}, QStringLiteral("a"));
         }},
        {"delete name",
         [](Transport &t) {
             return fileDelete(t, kGateway, QStringLiteral("private"), QStringLiteral("etl"), {});
         }},
        {"logon user", [&](Transport &t) { return sapLogon(t, noUser, kLogon); }},
        {"logon server",
         [&](Transport &t) { return sapLogon(t, kSap, logonWithout(&SapLogonValues::applicationServer)); }},
        {"logon sap password",
         [&](Transport &t) { return sapLogon(t, kSap, logonWithout(&SapLogonValues::sapPassword)); }},
        {"exe token", [&](Transport &t) { return sapAbapExe(t, kSap, {}, core, {}, {}, {}, {}, src); }},
        {"exe source", [&](Transport &t) { return sapAbapExe(t, kSap, tok, core, {}, {}, {}, {}, {}); }},
        {"exe user", [&](Transport &t) { return sapAbapExe(t, noUser, tok, core, {}, {}, {}, {}, src); }},
        {"list token", [&](Transport &t) { return sapAbapList(t, kSap, {}, core, {}, {}); }},
        {"download token", [&](Transport &t) { return sapAbapDownload(t, kSap, {}, core, {}, {}); }},
        {"inbound token", [&](Transport &t) { return sapInbound(t, kSap, {}, core, {}, {}); }},
        {"sql logon string", [](Transport &t) { return sqlLogon(t, kSql, {}); }},
        {"sql logon password", [&](Transport &t) { return sqlLogon(t, noPassword, kConn); }},
        {"sql statement", [](Transport &t) { return sqlExe(t, kSql, kConn, {}, QStringLiteral("|")); }},
        {"sql rows", [](Transport &t) { return sqlExeRows(t, kSql, kConn, QStringLiteral("insert"), {}); }},
    };
    // NotSent means the call was rejected before the transport was used, so no reply needs queuing
    // and no request may be recorded.
    for (const MissingCase &c : cases) {
        FakeTransport transport;
        const GatewayResult result = c.call(transport);
        EXPECT_EQ(result.status, ReplyStatus::NotSent) << c.name;
        EXPECT_TRUE(result.text.isEmpty()) << c.name;
        EXPECT_TRUE(transport.requests.isEmpty()) << c.name;
    }
    // The router may be empty, and only the router.
    FakeTransport transport;
    // No reply is queued, yet the call must count as replied, so an empty router passes validation
    // and the request goes out.
    EXPECT_TRUE(sapLogon(transport, kSap, logonWithout(&SapLogonValues::router)).replied());
    EXPECT_EQ(transport.requests.size(), 1);
}

// getInfoHitsTotal is used only to carry replies through decoding. The cases show that control
// characters and blanks are stripped at both ends while an inner blank stays. Text/plain without a
// charset and an unknown charset are both read as UTF-8, and a quoted charset name is accepted.
TEST(RequestLayer, ReplyIsDecodedByDeclaredCharsetAndTrimmedOfControls)
{
    struct Case
    {
        QByteArray body;
        QByteArray contentType;
        QString expected;
    };
    const Case cases[] = {
        {" OK\r\n", "", QStringLiteral("OK")},
        {" \r\n\t \r\n", "text/plain", QString()},
        {QByteArray("\x01\x1f"
                    "a b\x00",
                    6),
         "text/plain", QStringLiteral("a b")},
        {"Gr\xc3\xbc\xc3\x9f"
         "e",
         "text/plain", QStringLiteral("Grüße")},
        {"Gr\xfc\xdf"
         "e",
         "text/plain; charset=ISO-8859-1", QStringLiteral("Grüße")},
        {"\x80 5", "text/plain;charset=\"windows-1252\"", QStringLiteral("€ 5")},
        {"\xc3\xa9", "text/plain;charset=no-such-set", QStringLiteral("é")},
        {"\xa0x\xa0", "text/plain;charset=iso-8859-1", QStringLiteral("\u00a0x\u00a0")}, // 160 is no control
    };
    for (const Case &c : cases) {
        FakeTransport transport;
        transport.replyWith(c.body, c.contentType);
        // The body's hex labels a failing case, since the raw bytes may not print.
        EXPECT_EQ(getInfoHitsTotal(transport, kGateway).text, c.expected) << c.body.toHex().constData();
    }
}

// An 80-character user makes the Base64 longer than 76 characters, a common MIME line width, so
// the test shows no line breaks are inserted. Decoding shows the user and password joined by ':'
// as UTF-8, including the ä.
TEST(RequestLayer, AuthorizationStaysOnOneLineAndIsBuiltForEmptyCredentials)
{
    const QString longUser(80, QLatin1Char('u'));
    const QByteArray header = basicAuthorization(longUser + QStringLiteral("@x.org"), QStringLiteral("päss"));
    EXPECT_GT(header.size(), 76 + 6);
    EXPECT_FALSE(header.contains('\n'));
    EXPECT_FALSE(header.contains('\r'));
    // mid(6) skips the "Basic " prefix before decoding.
    EXPECT_EQ(QByteArray::fromBase64(header.mid(6)), (longUser + QStringLiteral("@x.org:päss")).toUtf8());
    // Empty credentials still produce a header rather than none.
    EXPECT_EQ(basicAuthorization({}, {}), "Basic Og==");
}

// An HTTP 500 that carries a body is not a transport failure; the body becomes the reply text and
// is trimmed like any other.
TEST(RequestLayer, HttpErrorStatusBodyIsTheReply)
{
    FakeTransport transport;
    HttpReply reply;
    reply.status = HttpStatus::Ok;
    reply.httpCode = 500;
    reply.body = "failed\r\n";
    transport.replies << reply;
    EXPECT_EQ(gatewayLogon(transport, kGateway).text, QStringLiteral("failed"));
}

// Zero for both timeouts means gateway calls set no limits of their own, unlike the form posts
// below.
TEST(RequestLayer, GatewayRequestsLeaveTheirLimitsToTheTransport)
{
    FakeTransport transport;
    gatewayLogon(transport, kGateway);
    EXPECT_EQ(transport.requests.first().connectTimeoutMs, 0);
    EXPECT_EQ(transport.requests.first().totalTimeoutMs, 0);
}

// Fields are sent in a fixed order with an abap=test field added. Blanks become '+' and '/'
// becomes %2F. The source and selection are Base64 of their UTF-8 bytes, then percent-encoded with
// *-._ left as they are. The post sends no Authorization header and asks for 5000 ms to connect
// and 10000 ms in total.
TEST(FormPost, FieldsAreFormEncodedInOrderWithFormHeadersAndTimeouts)
{
    FakeTransport transport;
    transport.replyWith(" stored \r\n");
    const QString reply =
        postSourceReport(transport, QStringLiteral("http://r/lib/write_file_model.php"),
                         QStringLiteral("my host"), QStringLiteral("DEMO/x"), QStringLiteral("ZPROG"),
                         QStringLiteral("WRITE 'ü'."), QStringLiteral("<b>&</b>"))
            .text;
    EXPECT_EQ(reply, QStringLiteral(" stored \r\n")); // not trimmed
    const HttpRequest &r = transport.requests.first();
    EXPECT_EQ(r.url, QStringLiteral("http://r/lib/write_file_model.php"));
    const QByteArray src = QByteArray("WRITE '\xc3\xbc'.").toBase64().toPercentEncoding("*-._");
    const QByteArray sel = QByteArray("<b>&</b>").toBase64().toPercentEncoding("*-._");
    EXPECT_EQ(r.body, "qor_hostname=my+host&qor_folder=DEMO%2Fx&qor_file_name=ZPROG&abap=test&sourcecode=" +
                          src + "&selection=" + sel);
    EXPECT_EQ(transport.header(0, "Content-Type"), "application/x-www-form-urlencoded;charset=utf-8;");
    EXPECT_EQ(transport.header(0, "Accept-Charset"), "ISO-8859-1");
    EXPECT_EQ(transport.header(0, "Accept-Encoding"), "UTF-8");
    EXPECT_EQ(transport.header(0, "Authorization"), QByteArray());
    EXPECT_EQ(r.connectTimeoutMs, 5000);
    EXPECT_EQ(r.totalTimeoutMs, 10000);

    // The first argument does not appear in the body; the content field is the Base64 of c+c,
    // which needs no percent escapes.
    postDesignReport(transport, QStringLiteral("u"), QStringLiteral("h"), QStringLiteral("f"),
                     QStringLiteral("n"), QStringLiteral("c+c"));
    EXPECT_EQ(transport.requests.at(1).body, "qor_hostname=h&qor_folder=f&qor_file_name=n&content=Yytj");
}

// A refused form post reports TransportError and passes the transport's own message through.
TEST(FormPost, TransportFailureIsAnErrorToShow)
{
    FakeTransport transport;
    transport.failNext(QStringLiteral("Connection refused"));
    const GatewayResult post = postDesignReport(transport, QStringLiteral("u"), {}, {}, {}, {});
    EXPECT_EQ(post.status, ReplyStatus::TransportError);
    EXPECT_EQ(post.error, QStringLiteral("Connection refused"));
    // A failure without words of its own names the address.
    transport.failNext(QString());
    // The address in the fallback message is already percent-escaped, which shows the blank was
    // replaced before sending.
    EXPECT_EQ(fetchWebText(transport, QStringLiteral("http://site/a b")).error,
              QStringLiteral("Could not reach http://site/a%20b"));
    // failNext with no message still yields TransportError.
    transport.failNext();
    EXPECT_EQ(fetchWebRaw(transport, QStringLiteral("http://site/")).status, ReplyStatus::TransportError);
}

// Replies are consumed in queue order. Unlike gateway replies, fetched text keeps its trailing
// CRLF. fetchWebRaw, with no content type, still turns bytes 0x80 and 0xE9 into € and é rather
// than reading them as UTF-8.
TEST(WebFetch, BlanksBecomePercentTwentyAndBodyIsEmpty)
{
    FakeTransport transport;
    transport.replyWith("\xe9t\xe9\r\n", "text/plain;charset=iso-8859-1");
    transport.replyWith("\x80\xe9\r\n");
    EXPECT_EQ(fetchWebText(transport, QStringLiteral("http://site/qor/my config/a b.txt")).text,
              QStringLiteral("été\r\n"));
    EXPECT_EQ(fetchWebRaw(transport, QStringLiteral("http://site/x y")).text, QStringLiteral("€é\r\n"));
    EXPECT_EQ(transport.requests.at(0).url, QStringLiteral("http://site/qor/my%20config/a%20b.txt"));
    EXPECT_EQ(transport.requests.at(1).url, QStringLiteral("http://site/x%20y"));
    // A fetch sends no body.
    EXPECT_TRUE(transport.requests.at(0).body.isEmpty());
}

} // namespace
