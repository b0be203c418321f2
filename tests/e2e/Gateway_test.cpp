// The workbench's gateway client against a real kivo-gateway on 127.0.0.2.
#include "src/format/Encoders.h"
#include "src/format/Sections.h"
#include "src/gateway/CurlTransport.h"
#include "src/gateway/UtilitiesQOR_Client.h"
#include "src/gateway/WebServicesQOR.h"
#include "tests/support/GatewayProcess.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::gateway;
using namespace kivo::format;
using kivo::test::GatewayAccount;
using kivo::test::GatewayProcess;

namespace {

// Backslash-separated folder passed as it stands to every connection-file call below.
const QString kSapConnections = QStringLiteral("sap\\connection");

// Builds a minimal stored document: a [kind] block whose ATTRIBUTES section holds fixed lines,
// including the description 'Demo object', the flag 0 and the creator, followed by any extra
// sections before [END-kind]. PrivateObjectLifecycle reads the description, the flag and the
// creator back out of the file list.
QString document(const QString &kind, const QString &creator, const QString &extra = QString())
{
    return QStringLiteral(
               "[%1]\r\n[ATTRIBUTES]\r\nOthers\r\nDemo object\r\nc2VjcmV0\r\n0\r\n%2\r\n"
               "2026-02-03 09:05:07\r\n\r\n\r\n127.0.0.1~pc~\r\n\r\n\r\n[END-ATTRIBUTES]\r\n%3[END-%1]\r\n")
        .arg(kind, creator, extra);
}

class GatewayEndToEnd : public ::testing::Test
{
protected:
    // Starts one gateway for the whole suite, then registers a second user of the demo client
    // while it runs, using the gateway binary's 'user add' command.
    static void SetUpTestSuite()
    {
        gatewayProcess = new GatewayProcess(QStringLiteral("127.0.0.2"), true, 18082);
        ASSERT_TRUE(gatewayProcess->start()) << gatewayProcess->errorText().toStdString();
        // A second user of the demo client, added the way an administrator does while it runs.
        second = {gatewayProcess->demoUser().client, QStringLiteral("second@kivo.example"),
                  QStringLiteral("second-password-1")};
        QProcess add;
        add.start(QStringLiteral(KIVO_GATEWAY_BIN),
                  {QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("--data"),
                   gatewayProcess->dataDir(), QStringLiteral("--client"), second.client,
                   QStringLiteral("--email"), second.email});
        // The password goes to stdin with a trailing newline; closing the write channel ends the
        // input so that the command can finish.
        add.write((second.password + QStringLiteral("\n")).toUtf8());
        add.closeWriteChannel();
        // Allows up to 30 seconds for the command; a non-zero exit code fails setup and shows its
        // stderr.
        ASSERT_TRUE(add.waitForFinished(30000));
        ASSERT_EQ(add.exitCode(), 0) << add.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite()
    {
        // Frees the shared gateway and clears the pointer so that no later code sees a dangling
        // one.
        delete gatewayProcess;
        gatewayProcess = nullptr;
    }

    GatewayProcess &gw() { return *gatewayProcess; }
    // Endpoints for the built-in accounts: the demo client's user and the publisher.
    Endpoint demo() { return gw().endpointFor(gw().demoUser()); }
    Endpoint publisher() { return gw().endpointFor(gw().publisher()); }

    // Every file under the data directory's repo folder, hidden ones included and searched
    // recursively; used to prove that refused requests store nothing.
    QStringList storedFiles()
    {
        QStringList files;
        QDirIterator it(gw().dataDir() + QStringLiteral("/repo"), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    CurlTransport http;
    static inline GatewayProcess *gatewayProcess = nullptr;
    // Shared between tests; the password-change test writes the new password back here so that
    // later tests still sign in.
    static inline GatewayAccount second;
};

} // namespace

TEST_F(GatewayEndToEnd, SignInReplyDecodesToTheMailedCodeAndTheAddress)
{
    const GatewayAccount user = gw().demoUser();
    // The logon reply is decoded and split on '~'. Field 0 must be the code the gateway last
    // generated for this user's address, and field 1 the address itself.
    const QStringList fields = decodeSixBit(gatewayLogon(http, demo()).text, 1).split(u'~');
    ASSERT_GE(fields.size(), 3);
    EXPECT_EQ(fields[0], gw().latestCodeFor(user.email));
    EXPECT_EQ(fields[0].size(), 6);
    EXPECT_EQ(fields[1], user.email);
    // The same code must also appear in the gateway's own output.
    EXPECT_TRUE(gw().output().contains(fields[0]));

    // A refusal never decodes to three fields, so the sign-in panel says "Failed !!".
    Endpoint wrong = demo();
    wrong.password += QStringLiteral("x");
    EXPECT_LT(decodeSixBit(gatewayLogon(http, wrong).text, 1).split(u'~').size(), 3);
    // argument carries the client; QOR is not this user's client, so the logon is refused as well.
    Endpoint otherClient = demo();
    otherClient.argument = QStringLiteral("QOR");
    EXPECT_LT(decodeSixBit(gatewayLogon(http, otherClient).text, 1).split(u'~').size(), 3);
}

TEST_F(GatewayEndToEnd, PrivateObjectLifecycle)
{
    const QString doc = document(QStringLiteral("SAP-CONNECTION"), gw().demoUser().email,
                                 QStringLiteral("[CONNECTION]\r\nQUJD\r\n[END-CONNECTION]\r\n"));
    // The steps run in order: check (absent), upload, check (present), list, download, delete,
    // list (empty). Each one depends on the one before.
    EXPECT_FALSE(
        fileCheck(http, demo(), QStringLiteral("private"), kSapConnections, QStringLiteral("E2E1.sapc"))
            .text.contains(QStringLiteral("exist")));
    EXPECT_FALSE(
        fileUpload(http, demo(), QStringLiteral("private"), kSapConnections, QStringLiteral("E2E1.sapc"), doc)
            .text.startsWith(QStringLiteral("Error")));

    const QString check =
        fileCheck(http, demo(), QStringLiteral("private"), kSapConnections, QStringLiteral("E2E1.sapc")).text;
    EXPECT_TRUE(check.contains(QStringLiteral("exist")));
    // The check reply is '~'-separated, with the creator's address in field 2.
    EXPECT_EQ(check.split(u'~').value(2), gw().demoUser().email);

    const QStringList rows =
        fileList(http, demo(), QStringLiteral("private"), kSapConnections).text.split(QStringLiteral("\r\n"));
    // A header row plus the one stored file, whose fields are '~'-separated.
    ASSERT_EQ(rows.size(), 2);
    const QStringList row = rows[1].split(u'~');
    EXPECT_EQ(row.value(1), QStringLiteral("E2E1.sapc"));
    EXPECT_EQ(row.value(4), QStringLiteral("Demo object"));
    EXPECT_EQ(row.value(5), QString()); // object password never listed
    EXPECT_EQ(row.value(6), QStringLiteral("0"));
    EXPECT_EQ(row.value(7), gw().demoUser().email);

    // The reply is trimmed by the client; the stored text is the document as sent.
    EXPECT_EQ(
        fileDownload(http, demo(), QStringLiteral("private"), kSapConnections, QStringLiteral("E2E1.sapc"))
            .text,
        doc.trimmed());
    EXPECT_EQ(
        fileDelete(http, demo(), QStringLiteral("private"), kSapConnections, QStringLiteral("E2E1.sapc"))
            .text,
        QStringLiteral("succeed"));
    // After the delete only the header row is left.
    EXPECT_EQ(fileList(http, demo(), QStringLiteral("private"), kSapConnections)
                  .text.split(QStringLiteral("\r\n"))
                  .size(),
              1);
}

TEST_F(GatewayEndToEnd, OnlyTheCreatorReplacesAndOnlyThePublisherPublishes)
{
    // other is a second user of the same client: it may read the demo user's private file, but it
    // may neither replace nor delete it.
    const Endpoint other = gw().endpointFor(second);
    const QString doc = document(QStringLiteral("SQL-SOURCE"), gw().demoUser().email);
    ASSERT_FALSE(fileUpload(http, demo(), QStringLiteral("private"), QStringLiteral("sql\\source"),
                            QStringLiteral("MINE.sql"), doc)
                     .text.startsWith(QStringLiteral("Error")));
    EXPECT_TRUE(fileUpload(http, other, QStringLiteral("private"), QStringLiteral("sql\\source"),
                           QStringLiteral("MINE.sql"), document(QStringLiteral("SQL-SOURCE"), second.email))
                    .text.startsWith(QStringLiteral("Error")));
    EXPECT_NE(fileDelete(http, other, QStringLiteral("private"), QStringLiteral("sql\\source"),
                         QStringLiteral("MINE.sql"))
                  .text,
              QStringLiteral("succeed"));
    EXPECT_EQ(fileDownload(http, other, QStringLiteral("private"), QStringLiteral("sql\\source"),
                           QStringLiteral("MINE.sql"))
                  .text,
              doc.trimmed()); // same client reads

    // The demo user may not write to public; only the publisher may, and only the publisher may
    // delete from there.
    EXPECT_TRUE(fileUpload(http, demo(), QStringLiteral("public"), QStringLiteral("sql\\source"),
                           QStringLiteral("PUB.sql"), doc)
                    .text.startsWith(QStringLiteral("Error")));
    const QString published = document(QStringLiteral("SQL-SOURCE"), gw().publisher().email);
    ASSERT_FALSE(fileUpload(http, publisher(), QStringLiteral("public"), QStringLiteral("sql\\source"),
                            QStringLiteral("PUB.sql"), published)
                     .text.startsWith(QStringLiteral("Error")));
    EXPECT_TRUE(fileList(http, demo(), QStringLiteral("public"), QStringLiteral("sql\\source"))
                    .text.contains(QStringLiteral("~PUB.sql~")));
    EXPECT_EQ(fileDownload(http, demo(), QStringLiteral("public"), QStringLiteral("sql\\source"),
                           QStringLiteral("PUB.sql"))
                  .text,
              published.trimmed());
    EXPECT_NE(fileDelete(http, demo(), QStringLiteral("public"), QStringLiteral("sql\\source"),
                         QStringLiteral("PUB.sql"))
                  .text,
              QStringLiteral("succeed"));
    EXPECT_EQ(fileDelete(http, publisher(), QStringLiteral("public"), QStringLiteral("sql\\source"),
                         QStringLiteral("PUB.sql"))
                  .text,
              QStringLiteral("succeed"));
}

TEST_F(GatewayEndToEnd, PublicLibrarySourceThroughTheAccountTheDefaultsFilePublishes)
{
    // --demo publishes the code generator's core programs.
    const QString doc = document(QStringLiteral("SAP-SOURCE"), gw().publisher().email);
    // The site's defaults file carries a reader account: QOR-ADMIN holds the user on its first
    // line and an encoded password on its second, which is decoded with decodeSixBit(..., 2).
    const QString defaults =
        fetchWebText(http, gw().siteUrl() + QStringLiteral("qor/config/kivo_default.txt")).text;
    const QStringList admin = splitLines(readSectionText(QStringLiteral("QOR-ADMIN"), defaults));
    ASSERT_GE(admin.size(), 2);
    const Endpoint reader{gw().gatewayUrl(), QStringLiteral("QOR"), admin[0], decodeSixBit(admin[1], 2)};
    // QOR-LOGON must name this gateway's host and the DEMO client, each on its own CRLF-terminated
    // line.
    EXPECT_EQ(readSectionText(QStringLiteral("QOR-LOGON"), defaults),
              QStringLiteral("127.0.0.2\r\nDEMO\r\n"));
    // Both core programs are fetched from the public location through the reader account.
    const QString structure = downloadPublicSource(http, reader, QStringLiteral("CORE_GET_STRUCTURE.src"));
    EXPECT_TRUE(structure.startsWith(QStringLiteral("REPORT ZQOR_CORE_GET_STRUCTURE.\r\n")))
        << structure.left(80).toStdString();
    EXPECT_TRUE(structure.contains(QStringLiteral("[TABLENAME]")));
    EXPECT_TRUE(downloadPublicSource(http, reader, QStringLiteral("CORE_GET_FUNCTION_MODULE.src"))
                    .contains(QStringLiteral("FUNCTION_IMPORT_DOKU")));

    // That account is published, so it reads the public location and nothing else.
    EXPECT_TRUE(fileUpload(http, reader, QStringLiteral("public"), QStringLiteral("sap/source"),
                           QStringLiteral("X.src"), doc)
                    .text.startsWith(QStringLiteral("Error")));
    EXPECT_TRUE(gatewayLogon(http, reader).text.startsWith(QStringLiteral("Error")));
    EXPECT_TRUE(userChangePassword(http, reader, QStringLiteral("taken-over-1"))
                    .text.startsWith(QStringLiteral("Error")));
    // The first ';'-separated field of the version file is compared with the value the demo site
    // serves.
    EXPECT_EQ(fetchWebText(http, gw().siteUrl() + QStringLiteral("qor/config/kivo_last_version.qor"))
                  .text.split(u';')
                  .value(0),
              QStringLiteral("7"));
}

TEST_F(GatewayEndToEnd, UnsafeNamesAndBadRequestsTouchNothing)
{
    // Snapshot taken before any request; every request below must be refused and leave this list
    // unchanged.
    const QStringList before = storedFiles();
    const QString doc = document(QStringLiteral("ETL"), gw().demoUser().email);
    // Names that climb out of the folder, contain a separator, carry an extension other than .etl,
    // or run to 74 characters (70 letters plus '.etl').
    for (const QString &name :
         QStringList{QStringLiteral("../x.etl"), QStringLiteral("..\\x.etl"), QStringLiteral("a/b.etl"),
                     QStringLiteral("x.sapc"), QString(70, u'A') + QStringLiteral(".etl")})
        EXPECT_TRUE(fileUpload(http, demo(), QStringLiteral("private"), QStringLiteral("etl"), name, doc)
                        .text.startsWith(QStringLiteral("Error")))
            << name.toStdString();
    // Folders that climb upward, 'tmp', a bare 'sap', and a connection path ending in '..' are all
    // refused too.
    for (const QString &folder : QStringList{QStringLiteral("../etl"), QStringLiteral("tmp"),
                                             QStringLiteral("sap"), QStringLiteral("sap\\connection\\..")})
        EXPECT_TRUE(fileUpload(http, demo(), QStringLiteral("private"), folder, QStringLiteral("x.etl"), doc)
                        .text.startsWith(QStringLiteral("Error")))
            << folder.toStdString();
    Endpoint otherClient = demo();
    otherClient.argument = QStringLiteral("OTHER");
    // A client the account does not belong to is refused even with a valid folder and name.
    EXPECT_TRUE(fileUpload(http, otherClient, QStringLiteral("private"), QStringLiteral("etl"),
                           QStringLiteral("x.etl"), doc)
                    .text.startsWith(QStringLiteral("Error")));

    // A raw 33 MiB post must be answered with 'too large' rather than handled.
    const HttpReply tooLarge =
        http.post({gw().gatewayUrl(), {}, QByteArray(33 * 1024 * 1024, 'x'), 0, 0, {}});
    EXPECT_TRUE(tooLarge.body.contains("too large")) << tooLarge.body.left(200).constData();
    // A malformed raw logon body is answered with Error.
    EXPECT_TRUE(http.post({gw().gatewayUrl(), {}, "qor_data_enc/qor_logon/DEMO\r\nx", 0, 0, {}})
                    .body.startsWith("Error"));
    // After all of these, nothing stored has changed and the gateway is still running.
    EXPECT_EQ(storedFiles(), before);
    EXPECT_TRUE(gw().isRunning());
}

TEST_F(GatewayEndToEnd, LibraryCountersAndPasswordChange)
{
    // Library files are fetched by name, and each must contain a known piece of its text.
    EXPECT_TRUE(libDownload(http, demo(), QStringLiteral("sap_lib_alv.src"))
                    .text.contains(QStringLiteral("FORM FM_ALV_SHOW")));
    EXPECT_TRUE(libDownload(http, demo(), QStringLiteral("sap_abap_keyword.txt"))
                    .text.contains(QStringLiteral("SELECT")));
    const QString hits = getInfoHitsTotal(http, demo()).text;
    // The SAP-TOTAL section of the hits reply must read 0 followed by CRLF.
    EXPECT_EQ(readSectionText(QStringLiteral("SAP-TOTAL"), hits), QStringLiteral("0\r\n"));

    // Once the password has changed, the old one is refused, and the new one lists the empty etl
    // folder, which is answered with 'No~'.
    const Endpoint before = gw().endpointFor(second);
    EXPECT_FALSE(userChangePassword(http, before, QStringLiteral("second-password-2"))
                     .text.startsWith(QStringLiteral("Error")));
    EXPECT_TRUE(fileList(http, before, QStringLiteral("private"), QStringLiteral("etl"))
                    .text.startsWith(QStringLiteral("Error")));
    const Endpoint after{before.url, before.argument, before.user, QStringLiteral("second-password-2")};
    EXPECT_TRUE(fileList(http, after, QStringLiteral("private"), QStringLiteral("etl"))
                    .text.startsWith(QStringLiteral("No~")));
    // Written back to the shared account so that any later test signs in with the new password.
    second.password = QStringLiteral("second-password-2");
}

// No gateway answers on port 1, so every client call returns empty text rather than an error
// string.
TEST_F(GatewayEndToEnd, UnreachableGatewayGivesEmptyReplies)
{
    Endpoint down = demo();
    down.url = QStringLiteral("http://127.0.0.2:1");
    EXPECT_TRUE(gatewayLogon(http, down).text.isEmpty());
    EXPECT_TRUE(fileList(http, down, QStringLiteral("private"), kSapConnections).text.isEmpty());
    EXPECT_TRUE(fileCheck(http, down, QStringLiteral("private"), kSapConnections, QStringLiteral("A.sapc"))
                    .text.isEmpty());
    EXPECT_TRUE(getInfoHitsTotal(http, down).text.isEmpty());
}

TEST_F(GatewayEndToEnd, ReportAndDesignUploadPagesStoreLargeFormsPerFolder)
{
    // Design upload page of the site; the design body is larger than the comment below allows for
    // a url-encoded form.
    const QString upload = gw().siteUrl() + QStringLiteral("swf/lib/write_file_model.php");
    // Bigger than the 8 KiB an url-encoded body may have before HTTP libraries refuse it.
    const QString design = QStringLiteral("[SWF-DESIGNER]\r\nlayout-1\r\n") + QString(20000, u'x') +
                           QStringLiteral("\r\n[END-SWF-DESIGNER]\r\n");
    // The id is base64 of a fixed text, chosen so that the id contains '/' and '+', and the page
    // must accept both.
    const QString id =
        QString::fromLatin1(QByteArray("demo@kivo.example_SHOP?>").toBase64()); // holds "/" and "+"
    // The design is stored and then served back by the swf page under DEMO/ followed by the id,
    // with all 20000 characters intact.
    EXPECT_TRUE(postDesignReport(http, upload, QStringLiteral("pc"), QStringLiteral("DEMO"), id, design)
                    .text.startsWith(QStringLiteral("succeed")));
    EXPECT_TRUE(fetchWebText(http, gw().siteUrl() + QStringLiteral("swf/?id=DEMO/") + id)
                    .text.contains(QString(20000, u'x')));

    const QString source =
        QStringLiteral("REPORT ZQOR_DEMO.\r\n") + QString(10000, u'*') + QStringLiteral("\r\n");
    // A report source of over 10000 characters, together with its form, is accepted in the same
    // way.
    EXPECT_TRUE(postSourceReport(http, gw().siteUrl() + QStringLiteral("report/lib/write_file_model.php"),
                                 QStringLiteral("pc"), QStringLiteral("DEMO"), QStringLiteral("ZQOR_DEMO"),
                                 source, QStringLiteral("<form></form>"))
                    .text.startsWith(QStringLiteral("succeed")));
    // A folder or an id that climbs with '..' is answered with 'failed'.
    EXPECT_TRUE(postDesignReport(http, upload, QStringLiteral("pc"), QStringLiteral("../DEMO"), id, design)
                    .text.contains(QStringLiteral("failed")));
    EXPECT_TRUE(postDesignReport(http, upload, QStringLiteral("pc"), QStringLiteral("DEMO"),
                                 QStringLiteral("../../x"), design)
                    .text.contains(QStringLiteral("failed")));
}
