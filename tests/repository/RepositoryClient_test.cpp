/*
 * Tests the RepositoryClient flows for saving, deleting and opening objects against a scripted
 * dialogs object and the fixture's prompter, transport and log. A save first asks for a location,
 * sends a check request, puts a question or refuses, and then uploads. A delete checks, asks, then
 * deletes. An open hands a BrowseRequest to the dialogs. The tests check the request bodies,
 * prompter texts, log lines and how the caller's location follows each outcome.
 */
#include "src/repository/RepositoryClient.h"
#include "src/session/Session.h"
#include "tests/support/ScriptedRepositoryDialogs.h"
#include "tests/support/SessionFixture.h"

#include <gtest/gtest.h>

using kivo::repository::RepositoryClient;

namespace {

const QString folder = QStringLiteral("sap\\connection");
// A minimal object document that holds only its kind's start and end tags.
const QString document = QStringLiteral("[SAP-CONNECTION]\r\n[END-SAP-CONNECTION]\r\n");

class RepositoryFlows : public ::testing::Test, public kivo::test::SessionFixture
{
protected:
    RepositoryFlows()
    {
        signIn(QStringLiteral("gw.test"), QStringLiteral("DEMO"), QStringLiteral("me@x.org"));
    }

    QString body(int index) const { return QString::fromUtf8(transport.requests.at(index).body); }
    // The save flow as an editor runs it: the location follows the outcome.
    QString save(const QString &name = QStringLiteral("ABC"))
    {
        const kivo::repository::SaveOutcome saved =
            client.saveObject(location, folder, QStringLiteral(".SAPC"), name, document);
        location = saved.location;
        return saved.reply;
    }
    // The location is replaced by the one the choice carries, which the open test shows stays
    // unchanged when no name is chosen.
    QString open(bool lockLocation, bool ownObjectsOnly)
    {
        const kivo::repository::ObjectChoice choice =
            client.openObject({location, folder, lockLocation, ownObjectsOnly});
        location = choice.location;
        return choice.name;
    }

    kivo::test::ScriptedRepositoryDialogs dialogs;
    RepositoryClient client{session, dialogs};
    QString location = QStringLiteral("private");
    const QStringList &log = logLines;
};

// With no answer scripted, the location dialog is asked for private and gives it back. The
// extension is lowercased, so ".SAPC" becomes ABC.sapc in the question and the requests.
TEST_F(RepositoryFlows, SavesANewObjectUnderTheLowerCaseExtension)
{
    transport.replyWith("File not found~");
    transport.replyWith("Upload succeed");
    EXPECT_EQ(save(), QStringLiteral("Upload succeed"));

    EXPECT_EQ(dialogs.saveLocationCalls, QStringList{QStringLiteral("private")});
    EXPECT_EQ(prompter.questions,
              QStringList{QStringLiteral("[DEMO-Cloud Private]\rSave a new File \"ABC.sapc\" ?")});
    ASSERT_EQ(transport.requests.size(), 2);
    // Check and upload share their first three lines, the command, folder and file name; the
    // upload then carries the document.
    EXPECT_EQ(body(0),
              QStringLiteral("qor_data/qor_file_check-private/DEMO\r\nsap\\connection\r\nABC.sapc\r\n"));
    EXPECT_TRUE(body(1).startsWith(
        QStringLiteral("qor_data/qor_file_upload-private/DEMO\r\nsap\\connection\r\nABC.sapc\r\n")));
    EXPECT_TRUE(body(1).contains(document));
    // The check's log line keeps only the reply's text before the first tilde.
    EXPECT_EQ(log, (QStringList{QStringLiteral("[FILE - Check] : File not found"),
                                QStringLiteral("[FILE - Upload] : Upload succeed")}));
    EXPECT_EQ(prompter.infos, QStringList{QStringLiteral("Upload succeed")});
    EXPECT_EQ(location, QStringLiteral("private"));
}

// The check shows the object exists with the signed-in user as creator, so the client asks to
// replace it under the chosen public location.
TEST_F(RepositoryFlows, ReplacesOwnObjectAfterAskingInTheChosenLocation)
{
    dialogs.saveLocationAnswers << QStringLiteral("public");
    transport.replyWith("File exist~ABC.sapc~me@x.org~");
    transport.replyWith("Upload succeed");
    EXPECT_EQ(save(), QStringLiteral("Upload succeed"));
    EXPECT_EQ(prompter.questions,
              QStringList{QStringLiteral(
                  "[DEMO-Cloud Public]\rFile \"ABC.sapc\" already Exists..\rDo you want replace ?")});
    EXPECT_TRUE(body(1).startsWith(QStringLiteral("qor_data/qor_file_upload-public/DEMO")));
    EXPECT_EQ(location, QStringLiteral("public"));
}

// Another user's object is refused with an info naming its creator; no question is asked and no
// upload is sent.
TEST_F(RepositoryFlows, RefusesToOverwriteAnotherUsersObject)
{
    dialogs.saveLocationAnswers << QStringLiteral("public");
    transport.replyWith("File exist~ABC.sapc~other@x.org~");
    EXPECT_TRUE(save().isEmpty());
    EXPECT_EQ(transport.requests.size(), 1);
    EXPECT_TRUE(prompter.questions.isEmpty());
    EXPECT_EQ(prompter.infos,
              QStringList{QStringLiteral("File \"ABC.sapc\" already exist.\r\nCreated by other@x.org")});
    EXPECT_EQ(log, QStringList{QStringLiteral("[FILE - Check] : File exist")});
    EXPECT_EQ(location, QStringLiteral("public")); // the location stays as chosen
}

TEST_F(RepositoryFlows, CancellingRestoresTheLocationAndUploadsNothing)
{
    // The location dialog cancelled: nothing is sent at all.
    location = QStringLiteral("public");
    // An empty answer means the location dialog was cancelled.
    dialogs.saveLocationAnswers << QString();
    EXPECT_TRUE(save().isEmpty());
    EXPECT_TRUE(transport.requests.isEmpty());
    EXPECT_EQ(location, QStringLiteral("public"));

    // The question cancelled after switching location: only the check went out.
    dialogs.saveLocationAnswers << QStringLiteral("private");
    // Declining the question after the switch to private restores the location held before the
    // call, here public.
    prompter.confirmAnswers << false;
    transport.replyWith("File not found~");
    EXPECT_TRUE(save().isEmpty());
    EXPECT_EQ(transport.requests.size(), 1);
    EXPECT_EQ(location, QStringLiteral("public"));
}

TEST_F(RepositoryFlows, EmptyNameOrNoGatewayAnswer)
{
    // An empty name stops the save before any dialog or request, and a delete with an empty name
    // sends nothing either.
    EXPECT_TRUE(save(QString()).isEmpty());
    EXPECT_EQ(prompter.infos, QStringList{QStringLiteral("Enter filename !!")});
    EXPECT_TRUE(dialogs.saveLocationCalls.isEmpty());
    EXPECT_TRUE(client.deleteObject(location, folder, QStringLiteral(".SAPC"), QString()).isEmpty());
    EXPECT_TRUE(transport.requests.isEmpty());

    // A gateway that answers nothing: the check finds no object, the empty upload reply is shown.
    prompter.infos.clear();
    // No replies are queued here, so the transport answers with empty text.
    EXPECT_TRUE(save().isEmpty());
    EXPECT_EQ(prompter.questions.size(), 1);
    EXPECT_EQ(prompter.infos, QStringList{QString()});
    // Both log lines end after the separator because both replies were empty.
    EXPECT_EQ(log, (QStringList{QStringLiteral("[FILE - Check] : "), QStringLiteral("[FILE - Upload] : ")}));
}

TEST_F(RepositoryFlows, AValueHoldingASectionTagIsRefusedBeforeAnythingIsSent)
{
    const QString tagged =
        QStringLiteral("[SAP-CONNECTION]\r\n[ATTRIBUTES]\r\nOthers\r\nsee [END-CONNECTION]\r\n"
                       "[END-ATTRIBUTES]\r\n[CONNECTION]\r\nX\r\n[END-CONNECTION]\r\n"
                       "[END-SAP-CONNECTION]\r\n");
    // A description holding a section end tag is refused with a single error before the location
    // dialog is opened or anything is sent.
    const kivo::repository::SaveOutcome saved =
        client.saveObject(location, folder, QStringLiteral(".SAPC"), QStringLiteral("ABC"), tagged);
    EXPECT_TRUE(saved.reply.isEmpty());
    EXPECT_EQ(saved.location, QStringLiteral("private"));
    EXPECT_TRUE(transport.requests.isEmpty());
    EXPECT_TRUE(dialogs.saveLocationCalls.isEmpty());
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.errors.first().startsWith(
        QStringLiteral("Description \"see [END-CONNECTION]\" holds \"[END-CONNECTION]\"")));
}

TEST(UploadReplies, OnlyAReplyThatSaysStoredCountsAsStored)
{
    // A reply counts as stored when it says "File saved" or "succeed". A file name inside the
    // message does not change the result, and replies that begin with "Error" or "failed", an
    // empty reply and "Unauthorized" count as not stored.
    const QList<std::pair<QString, bool>> cases{
        {QStringLiteral("File saved : ABC.sapc"), true},
        {QStringLiteral("File saved : ABC.sapc\r\n"), true},
        {QStringLiteral("succeed"), true},
        {QStringLiteral("Upload succeed"), true},
        // The file's name is no part of the message.
        {QStringLiteral("File saved : error_log.sapc"), true},
        {QStringLiteral("File saved : failover.sapc"), true},
        {QStringLiteral("Error : file_saved.sapc was created by x@y.org"), false},
        {QString(), false},
        {QStringLiteral("Error : bad file name (letters, digits, \"_\", \".\", \"-\", at most 64)"), false},
        {QStringLiteral("Error : ABC.sapc was created by x@y.org; only its creator may replace it"), false},
        {QStringLiteral("Error : the object could not be saved"), false},
        {QStringLiteral("Error : too many attempts, retry in 4 s"), false},
        {QStringLiteral("failed : the source is empty"), false},
        {QStringLiteral("Unauthorized"), false},
    };
    for (const auto &[reply, stored] : cases)
        EXPECT_EQ(kivo::repository::uploadStored(reply), stored) << reply.toStdString();
}

TEST_F(RepositoryFlows, DeletesAnExistingObjectAfterAsking)
{
    // Delete sends a check, asks, then sends the delete request. Its check log line keeps the
    // whole reply, unlike the save flow's.
    transport.replyWith("File exist~ABC.sapc~me@x.org~");
    transport.replyWith("succeed");
    EXPECT_EQ(client.deleteObject(QStringLiteral("private"), folder, QStringLiteral(".SAPC"),
                                  QStringLiteral("ABC")),
              QStringLiteral("succeed"));
    EXPECT_EQ(prompter.questions,
              QStringList{QStringLiteral(
                  "[DEMO-Cloud Private]\rFile \"ABC.sapc\" is Exists..\rDo you want delete ?")});
    EXPECT_EQ(body(1),
              QStringLiteral("qor_data/qor_file_delete-private/DEMO\r\nsap\\connection\r\nABC.sapc\r\n"));
    EXPECT_EQ(log, (QStringList{QStringLiteral("[FILE - Check] : File exist~ABC.sapc~me@x.org~"),
                                QStringLiteral("[FILE - Deleted] : succeed")}));
    EXPECT_EQ(prompter.infos, QStringList{QStringLiteral("succeed")});
}

TEST_F(RepositoryFlows, DeleteStopsSilentlyWhenMissingOrCancelled)
{
    // When the object is missing, delete returns empty without asking.
    transport.replyWith("File not found~");
    EXPECT_TRUE(
        client.deleteObject(location, folder, QStringLiteral(".SAPC"), QStringLiteral("ABC")).isEmpty());
    EXPECT_TRUE(prompter.questions.isEmpty());

    transport.replyWith("File exist~ABC.sapc~me@x.org~");
    // Declining the question sends no delete request and shows no info.
    prompter.confirmAnswers << false;
    EXPECT_TRUE(
        client.deleteObject(location, folder, QStringLiteral(".SAPC"), QStringLiteral("ABC")).isEmpty());
    EXPECT_EQ(transport.requests.size(), 2); // two checks, no delete
    EXPECT_TRUE(prompter.infos.isEmpty());
}

TEST_F(RepositoryFlows, OpenFollowsTheBrowsersLocationOnlyOnAChoice)
{
    // The browser returns public but no name, so the location stays private.
    dialogs.browseAnswers << kivo::test::ScriptedRepositoryDialogs::BrowseAnswer{QString(),
                                                                                 QStringLiteral("public")};
    EXPECT_TRUE(open(false, true).isEmpty());
    EXPECT_EQ(location, QStringLiteral("private"));

    dialogs.browseAnswers << kivo::test::ScriptedRepositoryDialogs::BrowseAnswer{QStringLiteral("TEST1"),
                                                                                 QStringLiteral("public")};
    // A chosen name brings its location with it. The second browse call carries the folder and
    // both flags as passed.
    EXPECT_EQ(open(true, false), QStringLiteral("TEST1"));
    EXPECT_EQ(location, QStringLiteral("public"));
    ASSERT_EQ(dialogs.browseCalls.size(), 2);
    EXPECT_EQ(dialogs.browseCalls.at(1).folder, folder);
    EXPECT_TRUE(dialogs.browseCalls.at(1).lockLocation);
    EXPECT_FALSE(dialogs.browseCalls.at(1).ownObjectsOnly);
}

} // namespace
