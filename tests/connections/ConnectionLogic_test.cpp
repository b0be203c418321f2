/*
 * Checks the connection helpers without a network: SAP GUI command lines and web GUI addresses
 * built from a SapConnection, masking of passwords and logon tokens in logs, picking the user's
 * own connections from a folder listing, and connectionToken loading a stored connection and then
 * logging on. Most tests call free functions on sampleSapConnection() and compare exact strings.
 * The token test runs on ScreenFixture, whose transport answers queued replies and records
 * requests while the prompter and log collect messages, so each case clears them first.
 */
#include "src/connections/ConnectionActions.h"
#include "src/connections/LauncherList.h"
#include "src/connections/SapLogon.h"
#include "src/repository/EditorBase.h"
#include "tests/connections/ScreenFixture.h"
#include "tests/repository/QuotedListRows.h"

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::connections;
using kivo::test::listRow;
using kivo::test::sampleSapConnection;

namespace {

// Without a router, -guiparm is the server, a space and the system number; a router is put
// straight in front of the server. Values are double-quoted and the free parameter follows the
// space after -user, so an empty one leaves a trailing space.
TEST(SapGuiCommandLine, ParameterTextIsBuiltExactly)
{
    SapConnection c = sampleSapConnection();
    c.router.clear();
    c.password = QStringLiteral("pw");
    EXPECT_EQ(sapGuiParameterText(c, QString()),
              QStringLiteral("start sapshcut -guiparm=\"sap.example.org 00\" -System=\"DEV\" -client=\"100\" "
                             "-pw=\"pw\" -user=\"DEVELOPER\" "));
    c.router = QStringLiteral("/H/gate.example.com/S/3299/H/");
    EXPECT_EQ(sapGuiParameterText(c, QStringLiteral("-command=SE38")),
              QStringLiteral("start sapshcut -guiparm=\"/H/gate.example.com/S/3299/H/sap.example.org 00\" "
                             "-System=\"DEV\" -client=\"100\" -pw=\"pw\" -user=\"DEVELOPER\" -command=SE38"));
}

// Each value is one whole argument without quotes, even a password with a quote and a space. The
// free parameter is split on spaces and line breaks, and a quoted part is kept as one argument
// without its quotes. mid(7) skips start, sapshcut and the five value arguments.
TEST(SapGuiCommandLine, ArgumentsKeepEveryValueWholeAndSplitTheFreeParameter)
{
    SapConnection c = sampleSapConnection();
    c.router = QStringLiteral("/H/r/H/");
    c.password = QStringLiteral("se\"cret 1");
    const QStringList arguments = sapGuiArguments(c, QStringLiteral("-command=\"SE38 ZPROG\"\r\n-maxgui"));
    EXPECT_EQ(arguments, (QStringList{QStringLiteral("start"), QStringLiteral("sapshcut"),
                                      QStringLiteral("-guiparm=/H/r/H/sap.example.org 00"),
                                      QStringLiteral("-System=DEV"), QStringLiteral("-client=100"),
                                      QStringLiteral("-pw=se\"cret 1"), QStringLiteral("-user=DEVELOPER"),
                                      QStringLiteral("-command=SE38 ZPROG"), QStringLiteral("-maxgui")}));
    // A parameter text of shell syntax stays plain arguments: no shell ever sees it.
    EXPECT_EQ(sapGuiArguments(c, QStringLiteral("; rm -rf ~ &")).mid(7),
              (QStringList{QStringLiteral(";"), QStringLiteral("rm"), QStringLiteral("-rf"),
                           QStringLiteral("~"), QStringLiteral("&")}));
}

// The router is optional, while each of the six listed fields is required; the pointer-to-member
// loop clears one field per copy so that each failure stands alone. logonReady also needs a
// connection name.
TEST(SapGuiCommandLine, RequiredValues)
{
    EXPECT_TRUE(sapGuiReady(sampleSapConnection()));
    EXPECT_TRUE(logonReady(QStringLiteral("CON"), sampleSapConnection()));
    EXPECT_FALSE(logonReady(QString(), sampleSapConnection()));
    for (QString SapConnection::*field :
         {&SapConnection::applicationServer, &SapConnection::systemNumber, &SapConnection::systemId,
          &SapConnection::client, &SapConnection::user, &SapConnection::password}) {
        SapConnection c = sampleSapConnection();
        c.*field = QString();
        EXPECT_FALSE(sapGuiReady(c));
    }
    SapConnection noRouter = sampleSapConnection();
    noRouter.router.clear();
    EXPECT_TRUE(sapGuiReady(noRouter));
}

TEST(WebGui, UrlKeepsBothQuestionMarksAndTheLogMasksThePassword)
{
    SapConnection c = sampleSapConnection();
    c.webguiUrl = QStringLiteral("https://sap.example.org/sap/bc/gui/sap/its/webgui?x=1");
    c.password = QStringLiteral("pw&1");
    const QString url = webGuiUrl(c);
    EXPECT_EQ(url, QStringLiteral("https://sap.example.org/sap/bc/gui/sap/its/webgui?x=1??&sap-client=100"
                                  "&sap-user=DEVELOPER&sap-password=pw&1"));
    EXPECT_EQ(maskWebGuiUrl(url), QStringLiteral("https://sap.example.org/sap/bc/gui/sap/its/webgui?x=1??"
                                                 "&sap-client=100&sap-user=DEVELOPER&sap-password=********"));
    EXPECT_TRUE(webGuiReady(c));
    c.webguiUrl.clear();
    EXPECT_FALSE(webGuiReady(c));
}

// The token is found in the reply the way the logon reads it, not after the first "~" of the
// whole line: a caption with "~" (menu captions are free text) must not put the token in clear.
TEST(TokenMask, TheTokenValueOfALogonReplyIsMasked)
{
    struct Case
    {
        QString caption;
        QString line;
        QString logged;
    };
    // Lines are [caption] : reply, and the token is what follows ~ after the reply text. A
    // trailing ~ stays, a caption holding ~ or ] : gets none of its own text masked, and a reply
    // with no token, or an empty one after ~, is logged unchanged.
    const QList<Case> cases{
        {QStringLiteral("SAP"), QStringLiteral("[SAP] : Logon OK~A1B2C3"),
         QStringLiteral("[SAP] : Logon OK~********")},
        {QStringLiteral("SAP"), QStringLiteral("[SAP] : Logon OK~A1B2C3~"),
         QStringLiteral("[SAP] : Logon OK~********~")},
        {QStringLiteral("SAP~DEV"), QStringLiteral("[SAP~DEV] : Logon OK~A1B2C3"),
         QStringLiteral("[SAP~DEV] : Logon OK~********")},
        {QStringLiteral("a~b] : c~d"), QStringLiteral("[a~b] : c~d] : Logon OK~A1B2C3~"),
         QStringLiteral("[a~b] : c~d] : Logon OK~********~")},
        // The gateway's message repeating the token: masked there too.
        {QStringLiteral("SAP"), QStringLiteral("[SAP] : Token A1B2C3 issued~A1B2C3"),
         QStringLiteral("[SAP] : Token ******** issued~********")},
        {QStringLiteral("S~A~P"), QStringLiteral("[S~A~P] : Wrong password"),
         QStringLiteral("[S~A~P] : Wrong password")},
        {QStringLiteral("SAP"), QStringLiteral("[SAP] : Wrong password~"),
         QStringLiteral("[SAP] : Wrong password~")},
        {QStringLiteral("SAP"), QStringLiteral("[SAP] : Login to SAP"),
         QStringLiteral("[SAP] : Login to SAP")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TokenMaskingLog::mask(c.line, c.caption), c.logged) << c.line.toStdString();
}

// The reply is a Files~ header followed by one row per file. A row counts when its type is the
// kind's connection type and its creator is the user; the name loses its extension, an empty
// description stays empty, and entries keep reply order.
TEST(LauncherList, OnlyTheUsersOwnConnectionsOfTheView)
{
    const QString me = QStringLiteral("me@example.com");
    const QString reply =
        QStringList{QStringLiteral("Files~"),
                    listRow(1, QStringLiteral("ERP.sapc"), QStringLiteral("SAP-CONNECTION"),
                            QStringLiteral("ERP dev"), me),
                    listRow(2, QStringLiteral("THEIRS.sapc"), QStringLiteral("SAP-CONNECTION"),
                            QStringLiteral("not mine"), QStringLiteral("x@example.com")),
                    listRow(3, QStringLiteral("BW.sapc"), QStringLiteral("SAP-CONNECTION"), QString(), me),
                    listRow(4, QStringLiteral("DB.odbc"), QStringLiteral("SQL-CONNECTION"),
                            QStringLiteral("demo db"), me)}
            .join(QStringLiteral("\r\n"));
    const LauncherListing sap = launcherEntries(reply, QStringLiteral("SAP"), me);
    ASSERT_EQ(sap.entries.size(), 2);
    EXPECT_EQ(sap.entries.at(0).name, QStringLiteral("ERP"));
    EXPECT_EQ(sap.entries.at(0).description, QStringLiteral("ERP dev"));
    EXPECT_EQ(sap.entries.at(1).name, QStringLiteral("BW"));
    EXPECT_EQ(sap.entries.at(1).description, QString());
    EXPECT_FALSE(sap.notFound);

    const LauncherListing sql = launcherEntries(reply, QStringLiteral("SQL"), me);
    ASSERT_EQ(sql.entries.size(), 1);
    EXPECT_EQ(sql.entries.at(0).name, QStringLiteral("DB"));

    // Only the header alone sets notFound; an empty reply leaves it false with no entries. Folders
    // use backslashes, as in the download request below.
    EXPECT_TRUE(launcherEntries(QStringLiteral("Files~"), QStringLiteral("SAP"), me).notFound);
    const LauncherListing none = launcherEntries(QString(), QStringLiteral("SAP"), me);
    EXPECT_FALSE(none.notFound);
    EXPECT_TRUE(none.entries.isEmpty());
    EXPECT_EQ(launcherKind(QStringLiteral("SAP")).folder, QStringLiteral("sap\\connection"));
    EXPECT_EQ(launcherKind(QStringLiteral("SQL")).folder, QStringLiteral("sql\\connection"));
}

// Quoted descriptions keep the creator column in place, so the user's own connections stay
// in the launcher whatever their description holds or how the creator's address is written.
TEST(LauncherList, QuotedDescriptionsKeepTheUsersOwnConnections)
{
    // The expected list is the fixture rows marked mine, in their order, compared as name and
    // description pairs, so a missing, extra or moved entry fails.
    const LauncherListing listing =
        launcherEntries(kivo::test::quotedListReply(), QStringLiteral("SAP"), QStringLiteral("ME@x.org"));
    QList<std::pair<QString, QString>> expected;
    for (const auto &row : kivo::test::quotedListRows())
        if (row.mine)
            expected.append({row.name, row.description});
    QList<std::pair<QString, QString>> listed;
    for (const LauncherEntry &entry : listing.entries)
        listed.append({entry.name, entry.description});
    EXPECT_EQ(listed, expected);
}

// Another screen getting a token by connection name: the document comes first, sap_logon only
// when the logon values were read, and the editor's messages when they were not.
using ConnectionActions = kivo::test::ScreenFixture;

TEST_F(ConnectionActions, ConnectionTokenLoadsTheNamedConnectionThenLogsOn)
{
    // A well-formed document written through prepareFile with the fixture's attributes and stamped
    // with kOther.
    const QString stored = repository::SapConnectionDocument::prepareFile(
        attributes(), stampBy(kivo::test::kOther), sampleSapConnection());
    // A SAP-CONNECTION document whose attributes don't load as a connection: it must end in the
    // File Error message without a logon.
    const QString damaged =
        QStringLiteral("[SAP-CONNECTION]\r\n[ATTRIBUTES]\r\nOthers\r\n\r\n\r\n0\r\nme\r\nd\r\n"
                       "\r\n\r\nip~h~\r\n\r\n[END-ATTRIBUTES]\r\n[END-SAP-CONNECTION]\r\n");
    struct Case
    {
        const char *what;
        QString document; // the download's reply
        QString token;
        int requests;
        QStringList messages;
    };
    // requests is 2 for download and logon, and 1 when the load stops before logging on; the
    // gateway's own error text is shown under the empty-file message.
    const Case cases[] = {
        {"stored connection",
         stored,
         QStringLiteral("TOK1"),
         2,
         {QStringLiteral("Logon OK\r\nToken : TOK1")}},
        {"empty download", QString(), QString(), 1, {QStringLiteral("File is emty !!")}},
        {"the gateway's error text",
         QStringLiteral("Error : bad file name"),
         QString(),
         1,
         {QStringLiteral("File is emty !!\r\nError : bad file name")}},
        {"damaged document",
         damaged,
         QString(),
         1,
         {QStringLiteral("File Error !!\r\nPlease contact support.")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        transport.requests.clear();
        prompter.messages.clear();
        logLines.clear();
        // Setting an old token first shows that each failing case leaves it in place; only a logon
        // replaces it with TOK1.
        session.setSapToken({QStringLiteral("OLD")});
        // The logon reply is queued every time; cases that stop after the download leave it
        // queued, hence the clear at the end of each pass.
        transport.replyWith(c.document.toUtf8());
        transport.replyWith("Logon OK~TOK1");
        EXPECT_EQ(connectionToken(session, QStringLiteral("public"), QStringLiteral("ERP")), c.token);
        ASSERT_EQ(transport.requests.size(), c.requests);
        // The first request is always the download of ERP.sapc from sap\connection in the public
        // scope.
        EXPECT_EQ(
            QString::fromUtf8(transport.requests.at(0).body),
            QStringLiteral("qor_data/qor_file_download-public/DEMO\r\nsap\\connection\r\nERP.sapc\r\n"));
        EXPECT_EQ(prompter.messages, c.messages);
        EXPECT_EQ(session.sapToken().gvSAPToken, c.token.isEmpty() ? QStringLiteral("OLD") : c.token);
        if (c.requests == 2) {
            // The log uses the caption SAP Connection and masks the token as in the TokenMask
            // cases.
            EXPECT_EQ(logLines, (QStringList{QStringLiteral("[SAP Connection] : Login to SAP"),
                                             QStringLiteral("[SAP Connection] : Logon OK~********")}));
        }
        transport.replies.clear();
    }
    // No name: nothing is loaded, nothing is said.
    transport.requests.clear();
    EXPECT_TRUE(connectionToken(session, QStringLiteral("private"), QString()).isEmpty());
    EXPECT_TRUE(transport.requests.isEmpty());
}

// Every kind has its editor's texts; a kind added to the table without them would show empty
// questions and messages.
TEST(EditorKinds, EveryDocumentKindHasItsEditorTexts)
{
    // SCOPED_TRACE names the failing kind. Folder and caption must equal the kind table's, the
    // extension must be the table's one upper-cased, and the texts must begin with their fixed
    // openings.
    for (const repository::DocumentKind &kind : repository::documentKinds()) {
        const EditorKind editor = editorKind(kind.id);
        SCOPED_TRACE(kind.title.toStdString());
        EXPECT_EQ(editor.folder, kind.folder);
        EXPECT_EQ(editor.extension, kind.extension.toUpper());
        EXPECT_EQ(editor.caption, kind.caption);
        EXPECT_FALSE(editor.caption.isEmpty());
        EXPECT_TRUE(editor.resetQuestionStart.startsWith(QStringLiteral("Erase ")));
        EXPECT_TRUE(editor.emptyFileMessage.startsWith(QStringLiteral("File is em")));
    }
}

} // namespace
