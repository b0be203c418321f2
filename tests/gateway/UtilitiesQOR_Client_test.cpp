/*
 * Tests the client routines built on gateway calls: the token call, the run, list, download and
 * upload wrappers, and the public source download. Each test queues replies on a FakeTransport
 * with replyWith or failNext and reads back the requests it received. ScriptedPrompter and
 * RecordingLog collect what was shown and logged.
 */
#include "src/format/Encoders.h"
#include "src/gateway/UtilitiesQOR_Client.h"
#include "tests/support/FakeTransport.h"
#include "tests/support/ScriptedPrompter.h"

#include <gtest/gtest.h>

using namespace kivo::gateway;
using namespace kivo::format;
using kivo::test::FakeTransport;
using kivo::test::ScriptedPrompter;

namespace {

// Keeps each line passed to setLog, in order, for comparison.
class RecordingLog final : public kivo::LogSink
{
public:
    void setLog(const QString &text) override { lines << text; }
    QStringList lines;
};

// Shared endpoint and logon values. The logon fills server, system number and system id, which the
// token call needs.
const Endpoint kSap{QStringLiteral("http://gw:9010"), QStringLiteral("DEMO"), QStringLiteral("me@x.org"),
                    QStringLiteral("pw")};
const SapLogonValues kLogon{QStringLiteral("sap1"), QStringLiteral("00"),  QStringLiteral("NPL"),   QString(),
                            QStringLiteral("001"),  QStringLiteral("DEV"), QStringLiteral("secret")};
const QString kCore = QStringLiteral("ZQOR_CORE");

TEST(ClientRoutines, GetSAPTokenShowsMessageAndTokenAndLogsTheReply)
{
    FakeTransport transport;
    RecordingLog log;
    ScriptedPrompter prompter;
    // The reply is message~token~ with a trailing CR LF. Message and token go to one info prompt,
    // and the log gets the reply without its break under the bracketed caption.
    transport.replyWith("Logon ok~T0K3N~\r\n");
    EXPECT_EQ(getSAPToken(transport, log, prompter, QStringLiteral("SAP Connection"), kSap, kLogon),
              QStringLiteral("T0K3N"));
    EXPECT_EQ(prompter.infos, QStringList{QStringLiteral("Logon ok\r\nToken : T0K3N")});
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("[SAP Connection] : Logon ok~T0K3N~")});
}

TEST(ClientRoutines, GetSAPTokenTakesNoTokenFromAReplyWithoutOne)
{
    struct Case
    {
        QByteArray reply;
        bool fail;
        QString shown;
        QString logged;
    };
    // A reply with no token field, an empty reply and a failed transport each give an empty token
    // and one error prompt. Empty and failed replies both show and log a fixed no-answer text.
    const Case cases[] = {
        {"Wrong password", false, QStringLiteral("Wrong password\r\nToken not found !!"),
         QStringLiteral("[C] : Wrong password")},
        {"", false, QStringLiteral("No answer from the gateway\r\nToken not found !!"),
         QStringLiteral("[C] : No answer from the gateway")},
        {"", true, QStringLiteral("No answer from the gateway\r\nToken not found !!"),
         QStringLiteral("[C] : No answer from the gateway")},
    };
    for (const Case &c : cases) {
        FakeTransport transport;
        RecordingLog log;
        ScriptedPrompter prompter;
        if (c.fail)
            transport.failNext();
        else
            transport.replyWith(c.reply);
        EXPECT_EQ(getSAPToken(transport, log, prompter, QStringLiteral("C"), kSap, kLogon), QString());
        EXPECT_EQ(prompter.errors, QStringList{c.shown});
        EXPECT_TRUE(prompter.infos.isEmpty());
        EXPECT_EQ(log.lines, QStringList{c.logged});
    }
}

TEST(ClientRoutines, GetSAPTokenNeedsServerSystemNumberAndSystemId)
{
    // Clearing any one of the three fields stops the call before anything is sent, shown or
    // logged.
    for (QString SapLogonValues::*field :
         {&SapLogonValues::applicationServer, &SapLogonValues::systemNumber, &SapLogonValues::systemId}) {
        FakeTransport transport;
        RecordingLog log;
        ScriptedPrompter prompter;
        SapLogonValues values = kLogon;
        values.*field = QString();
        EXPECT_EQ(getSAPToken(transport, log, prompter, QStringLiteral("C"), kSap, values), QString());
        EXPECT_TRUE(transport.requests.isEmpty());
        EXPECT_TRUE(prompter.messages.isEmpty());
        EXPECT_TRUE(log.lines.isEmpty());
    }
}

TEST(ClientRoutines, WrappersLogTheirLinesAndSendTheirOperation)
{
    FakeTransport transport;
    RecordingLog log;
    const QString tok = QStringLiteral("TOK");
    // Two replies are queued for the two run calls. The second reply's text is logged as well as
    // returned, while the result block of the first is not logged.
    transport.replyWith("[RESULT]\r\nok\r\n[END-RESULT]");
    transport.replyWith("Error in line 1");
    runABAP(transport, log, QStringLiteral("ABAP"), kSap, kCore, tok, QStringLiteral("RUN"), {}, {}, {},
            QStringLiteral("WRITE 1."));
    EXPECT_EQ(runABAP(transport, log, QStringLiteral("ABAP"), kSap, kCore, tok, QStringLiteral("CHECK"), {},
                      {}, {}, QStringLiteral("WRITE"))
                  .text,
              QStringLiteral("Error in line 1"));
    getABAPList(transport, log, QStringLiteral("Backup"), kSap, kCore, tok, QStringLiteral("LIST"),
                QStringLiteral("Z*"));
    downloadABAP(transport, log, QStringLiteral("Backup"), kSap, kCore, tok, QStringLiteral("DOWNLOAD"),
                 QStringLiteral("ZPROG"));
    uploadDataToSAP(transport, log, QStringLiteral("Restore"), kSap, kCore, tok, QStringLiteral("Z.txt"),
                    QStringLiteral("x"));
    EXPECT_EQ(
        log.lines,
        QStringList({QStringLiteral("[ABAP] : RUN Source Code"), QStringLiteral("[ABAP] : CHECK Source Code"),
                     QStringLiteral("[ABAP] : Error in line 1"), QStringLiteral("[Backup] : Get ABAP List"),
                     QStringLiteral("[Backup] : Download ABAP - ZPROG"),
                     QStringLiteral("[Restore] : Upload data to SAP Sytem")}));
    ASSERT_EQ(transport.requests.size(), 5);
    // Each body starts with qor_data/, the operation and the connection name, followed by CR LF
    // and the token.
    const char *operations[] = {"sap_abap_exe", "sap_abap_exe", "sap_abap_list", "sap_abap_download",
                                "sap_inbound"};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(transport.requests.at(i).body.startsWith(QByteArray("qor_data/") + operations[i] +
                                                             "/DEMO\r\nTOK"))
            << i;
}

TEST(ClientRoutines, WrappersWithoutTokenOrAddressSendAndLogNothing)
{
    FakeTransport transport;
    RecordingLog log;
    Endpoint noUrl = kSap;
    noUrl.url.clear();
    const QString tok = QStringLiteral("TOK");
    // An empty token or an empty gateway address makes each wrapper return empty text without
    // sending or logging.
    EXPECT_EQ(runABAP(transport, log, QStringLiteral("C"), kSap, kCore, {}, QStringLiteral("RUN"), {}, {}, {},
                      QStringLiteral("x"))
                  .text,
              QString());
    EXPECT_EQ(
        getABAPList(transport, log, QStringLiteral("C"), noUrl, kCore, tok, QStringLiteral("LIST"), {}).text,
        QString());
    EXPECT_EQ(
        downloadABAP(transport, log, QStringLiteral("C"), kSap, kCore, {}, QStringLiteral("D"), {}).text,
        QString());
    EXPECT_EQ(uploadDataToSAP(transport, log, QStringLiteral("C"), noUrl, kCore, tok, {}, {}).text,
              QString());
    EXPECT_TRUE(transport.requests.isEmpty());
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST(ClientRoutines, DownloadPublicSourceReadsTheSourceSectionWithThePublisherAccount)
{
    FakeTransport transport;
    const QString source = QStringLiteral("FORM get_structure.\r\nENDFORM.");
    // The reply is a SRC block whose SOURCE section holds the six-bit encoded text, with a first
    // line ending in LF only. The routine returns just the decoded source and drops the
    // attributes.
    transport.replyWith(("[SRC]\n[ATTRIBUTES]\r\nx\r\n[END-ATTRIBUTES]\r\n[SOURCE]\r\n" +
                         encodeSixBit(source, 0).toLatin1() + "\r\n[END-SOURCE]\r\n[END-SRC]\r\n"));
    const Endpoint publisher{QStringLiteral("http://gw:9900"), QStringLiteral("DEMO"),
                             QStringLiteral("pub@x.org"), QStringLiteral("pubpw")};
    // The publisher endpoint is used: its URL is the request target, and its user and password
    // form the Basic header.
    EXPECT_EQ(downloadPublicSource(transport, publisher, QStringLiteral("CORE_GET_STRUCTURE.src")), source);
    const HttpRequest &r = transport.requests.first();
    EXPECT_EQ(r.url, QStringLiteral("http://gw:9900"));
    // The body asks for the public file download under the QOR connection name, with folder and
    // file on their own lines, though the endpoint's connection name is DEMO.
    EXPECT_EQ(r.body, "qor_data/qor_file_download-public/QOR\r\nsap/source\r\nCORE_GET_STRUCTURE.src\r\n");
    EXPECT_EQ(transport.header(0, "Authorization"), "Basic " + QByteArray("pub@x.org:pubpw").toBase64());
}

} // namespace
