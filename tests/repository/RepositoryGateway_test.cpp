// The repository flows against a real kivo-gateway on 127.0.0.6.
#include "src/gateway/CurlTransport.h"
#include "src/repository/AccessRules.h"
#include "src/repository/ObjectList.h"
#include "src/repository/RepositoryClient.h"
#include "src/repository/SapConnectionDocument.h"
#include "src/repository/SqlConnectionDocument.h"
#include "src/session/Session.h"
#include "tests/repository/QuotedListRows.h"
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

// Every save, list and load in these tests uses this one folder. The string holds a single
// backslash between its two parts.
const QString folder = QStringLiteral("sap\\connection");

// One signed-in user at the workbench: the session, scripted answers, the flows.
struct Desk
{
    // Members are built in declaration order: transport, prompter, dialogs and clock come before
    // the session, and the session before the client, as the initializer list needs. The body then
    // marks the account as signed in at the gateway's URL with the given credentials, so every
    // call from this desk goes there as that user.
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
        // Every log line the session emits is collected here, where the delete test reads the last
        // entry.
        QObject::connect(&session, &kivo::Session::logAppended, [this](const QString &line) { log << line; });
    }

    SaveStamp stamp() const
    {
        // The signed-in email and the fixed clock's current time, plus fixed host values, so
        // stored attributes are predictable and follow clock.set.
        return {session.account().gvEmail, clock.now(), QStringLiteral("127.0.0.1"), QStringLiteral("ci")};
    }
    // The save flow as an editor runs it: the location follows the outcome.
    QString save(QString &location, const QString &name, const QString &text)
    {
        // Only the reply text is returned. Tests check whether it is empty, and use saveOutcome
        // where stored() must be told apart from a non-empty error reply.
        return saveOutcome(location, name, text).reply;
    }
    kivo::repository::SaveOutcome saveOutcome(QString &location, const QString &name, const QString &text)
    {
        // Saves always go to the fixed folder with the .SAPC kind.
        const kivo::repository::SaveOutcome saved =
            client.saveObject(location, folder, QStringLiteral(".SAPC"), name, text);
        // location is overwritten with the outcome's location, so when a dialog answer moves the
        // object to public, the caller and the next save see the new place.
        location = saved.location;
        return saved;
    }
    ObjectList list(const QString &location)
    {
        // The raw file list is read straight from the gateway, without the client, so tests apply
        // visibleEntries and browserRow to exactly what the gateway sent.
        return parseObjectList(
            kivo::gateway::fileList(session.transport(), session.gatewayEndpoint(), location, folder).text);
    }
    LoadedDocument<SapConnection> load(const QString &location, const QString &name)
    {
        // Downloads the name with a lower-case .sapc extension, while saves pass .SAPC. A missing
        // file comes back with content that has no value, as the delete test checks.
        return SapConnectionDocument::loadData(
            client.downloadObject(location, folder, name + QStringLiteral(".sapc")), true);
    }

    kivo::gateway::CurlTransport transport;
    // Records every question, info and error the flows show; tests count and inspect them.
    kivo::test::ScriptedPrompter prompter;
    // Answers queued in saveLocationAnswers are taken by the save flow, which is how a test moves
    // a save from private to public.
    kivo::test::ScriptedRepositoryDialogs dialogs;
    // clock.set changes what stamp() carries and so the change date that gets stored.
    kivo::test::FixedClock clock;
    kivo::Session session;
    RepositoryClient client;
    QStringList log;
};

// One gateway process serves the whole suite, and each test signs in with its own Desk. Objects
// stay on the gateway between tests, so each test saves under names of its own.
class RepositoryGateway : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A start failure fails suite setup with the process's own error text; SetUp then stops
        // every test.
        gateway = std::make_unique<GatewayProcess>(QStringLiteral("127.0.0.6"), true, 18086);
        if (!gateway->start())
            FAIL() << gateway->errorText().toStdString();
    }
    static void TearDownTestSuite() { gateway.reset(); }
    // If the gateway failed to start or has exited, each test stops here before any Desk is built.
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
    // A new name asks exactly one question, the new-file prompt, and the non-empty reply shows the
    // save went through.
    EXPECT_FALSE(me.save(location, QStringLiteral("MINE"), first).isEmpty());
    ASSERT_EQ(me.prompter.questions.size(), 1);
    EXPECT_TRUE(me.prompter.questions.first().endsWith(QStringLiteral("Save a new File \"MINE.sapc\" ?")));

    auto loaded = me.load(location, QStringLiteral("MINE"));
    ASSERT_FALSE(loaded.damaged()) << loaded.damage.toStdString();
    EXPECT_EQ(loaded.content, kivo::test::sampleSapConnection());
    // A fresh file carries its creator and no changer.
    EXPECT_EQ(loaded.attributes.createdBy, me.session.account().gvEmail);
    EXPECT_TRUE(loaded.attributes.changedBy.isEmpty());

    // Moving the clock gives the second save a different stamp, so changedDate shows that the
    // replace wrote the new stamp.
    me.clock.set(QDateTime(QDate(2026, 3, 8), QTime(8, 0, 0)));
    // Passing the loaded attributes makes this a replace, which adds changedBy and changedDate
    // from the new stamp.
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
    // Counting questions first shows that deleting a missing object returns an empty reply and
    // asks nothing.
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
    // The queued answer makes the save dialog move the object to public; the assertion after the
    // save checks that location followed.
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
    // The own-objects view for a user who created nothing in this list comes out empty, the shared
    // object included.
    EXPECT_TRUE(visibleEntries(list, false, me.session.account().gvEmail).isEmpty());

    const auto loaded = me.load(QStringLiteral("public"), QStringLiteral("SHARED1"));
    ASSERT_TRUE(loaded.content.has_value());
    EXPECT_EQ(loaded.content->tCodeParameter, kivo::test::sampleSapConnection().tCodeParameter);
    // For a viewer who is not the creator, the shared public object is locked and may not be
    // deleted permanently.
    const AccessDecision access =
        decideAccess({me.session.account().gvEmail, loaded.attributes.createdBy,
                      me.session.account().gvClient, QStringLiteral("public"), loaded.attributes.protect});
    EXPECT_TRUE(access.locked);
    EXPECT_FALSE(access.mayDeletePermanently);

    QString myLocation = QStringLiteral("public");
    // Another user's save to the same public name is refused before any question: one info names
    // the creator, and the stored creator stays the publisher.
    EXPECT_TRUE(me.save(myLocation, QStringLiteral("SHARED1"), text).isEmpty());
    EXPECT_TRUE(me.prompter.questions.isEmpty());
    EXPECT_EQ(me.prompter.infos,
              QStringList{QStringLiteral("File \"SHARED1.sapc\" already exist.\r\nCreated by ") +
                          publisher.session.account().gvEmail});
    EXPECT_EQ(me.load(QStringLiteral("public"), QStringLiteral("SHARED1")).attributes.createdBy,
              publisher.session.account().gvEmail);
}

// Linear search by objectName that returns the first match, or nullptr when none matches. The
// pointer points into list.entries and is valid only while that list lives.
const ObjectListEntry *findEntry(const ObjectList &list, const QString &name)
{
    for (const ObjectListEntry &entry : list.entries)
        if (entry.objectName() == name)
            return &entry;
    return nullptr;
}

// The gateway quotes list fields the way the strict split reads them: whatever a description
// holds, the grid's columns and the own-objects view come out right. A description holding a
// section tag is refused by the save and never reaches the gateway.
TEST_F(RepositoryGateway, ListRowsReadBackExactlyWhateverTheDescriptionHolds)
{
    Desk me(*gateway, gateway->demoUser());
    QString location = QStringLiteral("private");
    QStringList stored;
    for (const auto &row : kivo::test::quotedListRows()) {
        SCOPED_TRACE(row.name.toStdString());
        DocumentAttributes attributes;
        attributes.description = row.description;
        attributes.protect = row.locked;
        const QString text =
            SapConnectionDocument::prepareFile(attributes, me.stamp(), kivo::test::sampleSapConnection());
        // The error count taken before the save shows whether this save added exactly one error.
        const int errors = me.prompter.errors.size();
        const SaveOutcome saved = me.saveOutcome(location, QStringLiteral("Q_") + row.name, text);
        // A description holding an end tag must be refused with one error. It is left out of
        // stored, so the second loop expects no list entry for it.
        if (row.description.contains(QStringLiteral("[END-"))) {
            EXPECT_FALSE(saved.stored());
            EXPECT_EQ(me.prompter.errors.size(), errors + 1);
            continue;
        }
        EXPECT_TRUE(saved.stored()) << saved.reply.toStdString();
        stored << QStringLiteral("Q_") + row.name;
    }

    // One list read after all the saves serves every row's checks.
    const ObjectList list = me.list(location);
    QStringList own;
    for (const ObjectListEntry &entry : visibleEntries(list, false, me.session.account().gvEmail))
        own << entry.objectName();
    for (const auto &row : kivo::test::quotedListRows()) {
        SCOPED_TRACE(row.name.toStdString());
        const ObjectListEntry *entry = findEntry(list, QStringLiteral("Q_") + row.name);
        if (!stored.contains(QStringLiteral("Q_") + row.name)) {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        // In browserRow's cells, index 3 is the description, 4 is an X when the row is locked, and
        // 5 is the creator.
        const QStringList cells = browserRow(1, *entry);
        EXPECT_EQ(cells.at(3), row.description);
        EXPECT_EQ(cells.at(4), row.locked ? QStringLiteral("X") : QString());
        EXPECT_EQ(cells.at(5), me.session.account().gvEmail);
        EXPECT_TRUE(own.contains(entry->objectName()));
    }
}

// What the gateway refuses is never taken for stored (so the editor keeps what was typed),
// and an error text in place of a document is never read as one.
TEST_F(RepositoryGateway, RefusalsAndErrorTextsAreNeitherStoredNorDocuments)
{
    Desk me(*gateway, gateway->demoUser());
    const QString text =
        SapConnectionDocument::prepareFile({}, me.stamp(), kivo::test::sampleSapConnection());
    QString location = QStringLiteral("private");
    // A name with a space is refused by the gateway with an error reply and is not taken for
    // stored.
    SaveOutcome saved = me.saveOutcome(location, QStringLiteral("BAD NAME"), text);
    EXPECT_TRUE(saved.reply.startsWith(QStringLiteral("Error : bad file name"))) << saved.reply.toStdString();
    EXPECT_FALSE(saved.stored());

    // The queued answer moves this save to public for the demo user; the gateway answers with an
    // error and nothing is stored.
    me.dialogs.saveLocationAnswers << QStringLiteral("public");
    saved = me.saveOutcome(location, QStringLiteral("NOT_PUBLISHER"), text);
    EXPECT_TRUE(saved.reply.startsWith(QStringLiteral("Error : "))) << saved.reply.toStdString();
    EXPECT_FALSE(saved.stored());

    // saveOutcome wrote the outcome's location back, so location is reset before the good save.
    location = QStringLiteral("private");
    saved = me.saveOutcome(location, QStringLiteral("GOOD_NAME"), text);
    EXPECT_TRUE(saved.stored()) << saved.reply.toStdString();

    // Downloading the refused name returns error text, which must not be read as a document of the
    // kind.
    const QString badName = me.client.downloadObject(location, folder, QStringLiteral("BAD NAME.sapc"));
    EXPECT_TRUE(badName.startsWith(QStringLiteral("Error : "))) << badName.toStdString();
    EXPECT_FALSE(isDocumentOfKind(badName, QStringLiteral("SAP-CONNECTION")));
    // noDocumentMessage appends the trimmed reply to the message after a CRLF.
    EXPECT_EQ(noDocumentMessage(QStringLiteral("File is emty !!"), badName),
              QStringLiteral("File is emty !!\r\n") + badName.trimmed());
    EXPECT_TRUE(isDocumentOfKind(me.client.downloadObject(location, folder, QStringLiteral("GOOD_NAME.sapc")),
                                 QStringLiteral("SAP-CONNECTION")));
}

// An account signed in with its address in other letters is still the creator of what it
// stored, for the save's own check, the own-objects view and the lock.
TEST_F(RepositoryGateway, CreatorAddressesCompareWithoutLetterCase)
{
    GatewayAccount upper = gateway->demoUser();
    // Same account, address in capitals.
    upper.email = upper.email.toUpper();
    Desk shouting(*gateway, upper);
    QString location = QStringLiteral("private");
    const QString text =
        SapConnectionDocument::prepareFile({}, shouting.stamp(), kivo::test::sampleSapConnection());
    ASSERT_TRUE(shouting.saveOutcome(location, QStringLiteral("CASED"), text).stored());

    Desk me(*gateway, gateway->demoUser());
    // Makes sure the two desks really sign in with differently cased addresses.
    ASSERT_NE(me.session.account().gvEmail, upper.email);
    // The lower-case desk gets the replace question, not the already-exist info, so the save's
    // creator check ignores letter case.
    const SaveOutcome again = me.saveOutcome(location, QStringLiteral("CASED"), text);
    EXPECT_TRUE(me.prompter.infos.filter(QStringLiteral("already exist.")).isEmpty());
    EXPECT_TRUE(me.prompter.questions.last().endsWith(QStringLiteral("Do you want replace ?")));
    EXPECT_TRUE(again.stored()) << again.reply.toStdString();

    const ObjectList list = me.list(location);
    const ObjectListEntry *entry = findEntry(list, QStringLiteral("CASED"));
    ASSERT_NE(entry, nullptr);
    // The stored creator keeps the upper-case spelling it was saved with.
    EXPECT_EQ(entry->createdBy(), upper.email);
    bool listed = false;
    for (const ObjectListEntry &own : visibleEntries(list, false, me.session.account().gvEmail))
        listed = listed || own.objectName() == u"CASED";
    EXPECT_TRUE(listed);
    const auto loaded = me.load(location, QStringLiteral("CASED"));
    // Even with protect set, the creator in other letters is neither locked out nor kept from
    // deleting permanently.
    const AccessDecision access = decideAccess({me.session.account().gvEmail, loaded.attributes.createdBy,
                                                me.session.account().gvClient, location, true});
    EXPECT_FALSE(access.locked);
    EXPECT_TRUE(access.mayDeletePermanently);
}

TEST_F(RepositoryGateway, SeededDemoConnectionReadsAsAnSqlConnection)
{
    Desk me(*gateway, gateway->demoUser());
    // The demo user finds a seeded connection in the sql folder without saving anything first.
    const QString text = me.client.downloadObject(
        QStringLiteral("private"), QStringLiteral("sql\\connection"), QStringLiteral("DEMO_DB.odbc"));
    ASSERT_FALSE(text.isEmpty());
    const auto loaded = SqlConnectionDocument::loadData(text, true);
    ASSERT_FALSE(loaded.damaged()) << loaded.damage.toStdString();
    EXPECT_EQ(loaded.attributes.createdBy, me.session.account().gvEmail);
    ASSERT_TRUE(loaded.content.has_value());
    // The content ends with a CRLF and names a driver, in either letter case.
    EXPECT_TRUE(loaded.content->endsWith(QStringLiteral("\r\n")));
    EXPECT_TRUE(loaded.content->contains(QStringLiteral("DRIVER="), Qt::CaseInsensitive))
        << loaded.content->toStdString();
}

} // namespace
