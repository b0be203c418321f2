// The repository flows against a real kivo-gateway on 127.0.0.6.
#include "src/gateway/CurlTransport.h"
#include "src/repository/AccessRules.h"
#include "src/repository/ObjectList.h"
#include "src/repository/RepositoryClient.h"
#include "src/repository/SapConnectionDocument.h"
#include "src/repository/SqlConnectionDocument.h"
#include "src/session/Session.h"
#include "tests/repository/SampleConnections.h"
#include "tests/support/FixedClock.h"
#include "tests/support/GatewayProcess.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/ScriptedRepositoryDialogs.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kivo::repository;
using kivo::test::GatewayAccount;
using kivo::test::GatewayProcess;

namespace {

const QString folder = QStringLiteral("sap\\connection");

// One signed-in user at the workbench: the session, scripted answers, the flows.
struct Desk
{
    Desk(const GatewayProcess &gateway, const GatewayAccount &account)
        : session(transport, prompter, clock)
        , client(session, dialogs)
    {
        kivo::SignedInAccount signedIn;
        signedIn.gvLoggedIn = true;
        signedIn.gvGatewayURL = gateway.gatewayUrl();
        signedIn.gvClient = account.client;
        signedIn.gvEmail = account.email;
        signedIn.gvPassword = account.password;
        session.setAccount(signedIn);
        QObject::connect(&session, &kivo::Session::logAppended, [this](const QString &line) { log << line; });
    }

    SaveStamp stamp() const
    {
        return {session.account().gvEmail, clock.now(), QStringLiteral("127.0.0.1"), QStringLiteral("ci")};
    }
    // The save flow as an editor runs it: the location follows the outcome.
    QString save(QString &location, const QString &name, const QString &text)
    {
        const kivo::repository::SaveOutcome saved =
            client.saveObject(location, folder, QStringLiteral(".SAPC"), name, text);
        location = saved.location;
        return saved.reply;
    }
    LoadedDocument<SapConnection> load(const QString &location, const QString &name)
    {
        return SapConnectionDocument::loadData(
            client.downloadObject(location, folder, name + QStringLiteral(".sapc")), true);
    }

    kivo::gateway::CurlTransport transport;
    kivo::test::ScriptedPrompter prompter;
    kivo::test::ScriptedRepositoryDialogs dialogs;
    kivo::test::FixedClock clock;
    kivo::Session session;
    RepositoryClient client;
    QStringList log;
};

class RepositoryGateway : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        gateway = std::make_unique<GatewayProcess>(QStringLiteral("127.0.0.6"), true, 18086);
        if (!gateway->start())
            FAIL() << gateway->errorText().toStdString();
    }
    static void TearDownTestSuite() { gateway.reset(); }
    void SetUp() override { ASSERT_TRUE(gateway && gateway->isRunning()); }

    static std::unique_ptr<GatewayProcess> gateway;
};
std::unique_ptr<GatewayProcess> RepositoryGateway::gateway;

TEST_F(RepositoryGateway, OwnObjectIsSavedReplacedAndDeleted)
{
    Desk me(*gateway, gateway->demoUser());
    QString location = QStringLiteral("private");
    const QString first =
        SapConnectionDocument::prepareFile({}, me.stamp(), kivo::test::sampleSapConnection());
    EXPECT_FALSE(me.save(location, QStringLiteral("MINE"), first).isEmpty());
    ASSERT_EQ(me.prompter.questions.size(), 1);
    EXPECT_TRUE(me.prompter.questions.first().endsWith(QStringLiteral("Save a new File \"MINE.sapc\" ?")));

    auto loaded = me.load(location, QStringLiteral("MINE"));
    ASSERT_FALSE(loaded.damaged()) << loaded.damage.toStdString();
    EXPECT_EQ(loaded.content, kivo::test::sampleSapConnection());
    EXPECT_EQ(loaded.attributes.createdBy, me.session.account().gvEmail);
    EXPECT_TRUE(loaded.attributes.changedBy.isEmpty());

    me.clock.set(QDateTime(QDate(2026, 3, 8), QTime(8, 0, 0)));
    const QString second =
        SapConnectionDocument::prepareFile(loaded.attributes, me.stamp(), kivo::test::sampleSapConnection());
    EXPECT_FALSE(me.save(location, QStringLiteral("MINE"), second).isEmpty());
    EXPECT_TRUE(
        me.prompter.questions.last().endsWith(QStringLiteral("already Exists..\rDo you want replace ?")));
    loaded = me.load(location, QStringLiteral("MINE"));
    EXPECT_EQ(loaded.attributes.changedBy, me.session.account().gvEmail);
    EXPECT_EQ(loaded.attributes.changedDate, QStringLiteral("2026-03-08 08:00:00"));

    EXPECT_EQ(me.client.deleteObject(location, folder, QStringLiteral(".SAPC"), QStringLiteral("MINE")),
              QStringLiteral("succeed"));
    EXPECT_TRUE(me.log.last().endsWith(QStringLiteral("[FILE - Deleted] : succeed")));
    const int questions = me.prompter.questions.size();
    EXPECT_TRUE(
        me.client.deleteObject(location, folder, QStringLiteral(".SAPC"), QStringLiteral("MINE")).isEmpty());
    EXPECT_EQ(me.prompter.questions.size(), questions); // gone: no question, no delete
    EXPECT_TRUE(me.load(location, QStringLiteral("MINE")).content == std::nullopt);
}

TEST_F(RepositoryGateway, SharedObjectIsListedLockedAndCannotBeOverwrittenByOthers)
{
    Desk publisher(*gateway, gateway->publisher());
    QString location = QStringLiteral("private");
    publisher.dialogs.saveLocationAnswers << QStringLiteral("public");
    const QString text =
        SapConnectionDocument::prepareFile({}, publisher.stamp(), kivo::test::sampleSapConnection());
    EXPECT_FALSE(publisher.save(location, QStringLiteral("SHARED1"), text).isEmpty());
    EXPECT_EQ(location, QStringLiteral("public"));

    Desk me(*gateway, gateway->demoUser());
    const ObjectList list =
        parseObjectList(kivo::gateway::fileList(me.session.transport(), me.session.gatewayEndpoint(),
                                                QStringLiteral("public"), folder)
                            .text);
    const auto shared = std::find_if(list.entries.begin(), list.entries.end(),
                                     [](const ObjectListEntry &e) { return e.objectName() == u"SHARED1"; });
    ASSERT_NE(shared, list.entries.end());
    EXPECT_EQ(shared->createdBy(), publisher.session.account().gvEmail);
    EXPECT_TRUE(visibleEntries(list, false, me.session.account().gvEmail).isEmpty());

    const auto loaded = me.load(QStringLiteral("public"), QStringLiteral("SHARED1"));
    ASSERT_TRUE(loaded.content.has_value());
    EXPECT_EQ(loaded.content->tCodeParameter, kivo::test::sampleSapConnection().tCodeParameter);
    const AccessDecision access =
        decideAccess({me.session.account().gvEmail, loaded.attributes.createdBy,
                      me.session.account().gvClient, QStringLiteral("public"), loaded.attributes.protect});
    EXPECT_TRUE(access.locked);
    EXPECT_FALSE(access.mayDeletePermanently);

    QString myLocation = QStringLiteral("public");
    EXPECT_TRUE(me.save(myLocation, QStringLiteral("SHARED1"), text).isEmpty());
    EXPECT_TRUE(me.prompter.questions.isEmpty());
    EXPECT_EQ(me.prompter.infos,
              QStringList{QStringLiteral("File \"SHARED1.sapc\" already exist.\r\nCreated by ") +
                          publisher.session.account().gvEmail});
    EXPECT_EQ(me.load(QStringLiteral("public"), QStringLiteral("SHARED1")).attributes.createdBy,
              publisher.session.account().gvEmail);
}

TEST_F(RepositoryGateway, SeededDemoConnectionReadsAsAnSqlConnection)
{
    Desk me(*gateway, gateway->demoUser());
    const QString text = me.client.downloadObject(
        QStringLiteral("private"), QStringLiteral("sql\\connection"), QStringLiteral("DEMO_DB.odbc"));
    ASSERT_FALSE(text.isEmpty());
    const auto loaded = SqlConnectionDocument::loadData(text, true);
    ASSERT_FALSE(loaded.damaged()) << loaded.damage.toStdString();
    EXPECT_EQ(loaded.attributes.createdBy, me.session.account().gvEmail);
    ASSERT_TRUE(loaded.content.has_value());
    EXPECT_TRUE(loaded.content->endsWith(QStringLiteral("\r\n")));
    EXPECT_TRUE(loaded.content->contains(QStringLiteral("DRIVER="), Qt::CaseInsensitive))
        << loaded.content->toStdString();
}

} // namespace
