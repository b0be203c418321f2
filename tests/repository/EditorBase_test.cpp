/*
 * Checks how EditorBase saves, loads, locks, resets and deletes repository objects, and how it
 * maps keys, by driving PlainEditor. PlainEditor's widget hooks are plain fields, and its
 * repository hooks write strings into calls and read or write the stored map. Each fixture test
 * starts signed in through SessionFixture. A test puts text from document() under
 * "location/NAME.odbc", calls the editor's click, key or loadData entry points, then checks the
 * fields, uiState() and what the fixture's prompter recorded. The reply fields steer each
 * repository outcome, and two plain tests check the static key and name-character rules.
 */
#include "src/format/Sections.h"
#include "src/repository/EditorBase.h"
#include "src/repository/SqlConnectionDocument.h"
#include "tests/support/SessionFixture.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace kivo;

namespace {

using test::kMe;
using test::kOther;

// An editor whose widgets are plain values and whose repository is a map of documents.
class PlainEditor final : public EditorBase
{
public:
    // The kind is moved into the base, which the fixture builds for the SqlConnection document
    // kind.
    PlainEditor(Session &session, EditorKind kind)
        : EditorBase(session, std::move(kind))
    {
    }

    // Starts as "private", which is why the expected store and download strings begin with that
    // location.
    QString gvLocation = QStringLiteral("private");
    QString name;
    DocumentAttributes shownAttributes;
    QString content;
    // This is what enteredPassword hands to the password panel; tests reassign it before pressing
    // OK.
    QString typedPassword = QStringLiteral("typed");
    // Keys are built exactly as downloadObject looks them up, so tests insert entries such as
    // "private/CON.odbc" to make a load find a document.
    QHash<QString, QString> stored; // "location/file name" -> document
    QString chosenName;
    QString chosenLocation;
    // Both replies are returned verbatim to the editor; "succeed" is the default outcome.
    QString deleteReply = QStringLiteral("succeed");
    // An empty storeReply makes storeObject store nothing and return an empty reply.
    QString storeReply = QStringLiteral("succeed");
    // An ordered log of repository calls and clearEnteredPassword, compared whole or searched by
    // the tests.
    QStringList calls;
    QStringList tabCaptions;
    // Tests set Content before a load so that a locked result can be seen forcing Attributes back
    // to the front.
    EditorTab frontTab = EditorTab::Attributes;
    bool closed = false;
    bool nameFocused = false;
    bool mainActionRun = false;

protected:
    // Builds the text handed to storeObject from the shown attributes, the editor's save stamp and
    // the typed content.
    QString prepareFile() override
    {
        return repository::SqlConnectionDocument::prepareFile(attributes(), saveStamp(), content);
    }
    // The lambda is the only path by which a read document's content reaches the content field.
    DocumentReading readDocument(const QString &text, bool all) override
    {
        return readWith<repository::SqlConnectionDocument>(text, all,
                                                           [this](const QString &c) { content = c; });
    }
    void clearContent() override { content.clear(); }
    void runMainAction() override { mainActionRun = true; }
    // Supplies the per-field values that the save checks against the code page before storing
    // anything.
    QList<repository::DescribedField> codePageValues() const override
    {
        return repository::SqlConnectionDocument::codePageValues(content);
    }

    // The widget hooks below only read or write the fields above, so a test sets the screen by
    // assigning a field and reads what the editor displayed the same way.
    QString location() const override { return gvLocation; }
    void setLocation(const QString &l) override { gvLocation = l; }
    QString fileName() const override { return name; }
    void setFileName(const QString &n) override { name = n; }
    DocumentAttributes attributes() const override { return shownAttributes; }
    void setAttributes(const DocumentAttributes &a) override { shownAttributes = a; }
    QString enteredPassword() const override { return typedPassword; }
    // This logs instead of clearing typedPassword, so the typed value survives and the call shows
    // up in calls.
    void clearEnteredPassword() override { calls << QStringLiteral("clearEntered"); }
    void uiStateChanged() override {}
    void bringTabToFront(EditorTab tab) override { frontTab = tab; }
    // Captions accumulate, so tests check the last one or count how many were set.
    void setTabCaption(const QString &caption) override { tabCaptions << caption; }
    void focusFileName() override { nameFocused = true; }
    void closeScreen() override { closed = true; }

    // Returns an empty string when nothing is stored under the key; that is the missing-object
    // case.
    QString downloadObject(const QString &loc, const QString &, const QString &fileName) override
    {
        calls << QStringLiteral("download ") + loc + QLatin1Char('/') + fileName;
        return stored.value(loc + QLatin1Char('/') + fileName);
    }
    // The two bools are formatted as 0 or 1, giving "choose sql\connection 0 1" for an unlocked,
    // own-only choice. An empty chosenName returns the current location, so nothing moves.
    repository::ObjectChoice chooseObject(const QString &loc, const QString &folder, bool lock,
                                          bool ownOnly) override
    {
        calls << QStringLiteral("choose %1 %2 %3").arg(folder).arg(lock).arg(ownOnly);
        return {chosenName, chosenName.isEmpty() ? loc : chosenLocation};
    }
    // Any non-empty reply, error text included, puts the text into stored. Whether a reload
    // download follows is left entirely to how the editor reads the reply.
    repository::SaveOutcome storeObject(const QString &loc, const QString &folder, const QString &extension,
                                        const QString &objectName, const QString &text) override
    {
        calls << QStringLiteral("store ") + loc + QLatin1Char(' ') + folder + QLatin1Char(' ') + extension +
                     QLatin1Char(' ') + objectName;
        if (storeReply.isEmpty())
            return {{}, loc};
        stored.insert(loc + QLatin1Char('/') + repository::repositoryFileName(objectName, extension), text);
        return {storeReply, loc};
    }
    // This never touches stored; only the reply decides what the editor does next.
    QString removeObject(const QString &loc, const QString &, const QString &extension,
                         const QString &objectName) override
    {
        calls << QStringLiteral("remove ") + loc + QLatin1Char(' ') + objectName + extension;
        return deleteReply;
    }
};

// Builds a complete connection document with the description "demo", the long text "notes" and a
// fixed stamp. The default content "DSN=demo\r\n" is what the load tests expect to read back.
QString document(const QString &creator, bool protect, const QString &objectPassword = QString(),
                 const QString &content = QStringLiteral("DSN=demo\r\n"))
{
    DocumentAttributes a;
    a.description = QStringLiteral("demo");
    a.objectPassword = objectPassword;
    a.protect = protect;
    a.longText = QStringLiteral("notes");
    // The braced list is the save stamp; its first value is the creator, which the lock decision
    // compares with the signed-in user.
    return repository::SqlConnectionDocument::prepareFile(a,
                                                          {creator, QDateTime(QDate(2026, 1, 1), QTime(8, 0)),
                                                           QStringLiteral("10.0.0.1"), QStringLiteral("pc")},
                                                          content);
}

// SessionFixture supplies session, prompter, logLines and signIn. The constructor signs in with
// defaults, which the tests treat as user kMe.
class EditorBaseTest : public ::testing::Test, public test::SessionFixture
{
protected:
    EditorBaseTest() { signIn(); }

    // Initialized after both base classes, so the fixture's session exists. The SqlConnection kind
    // yields the "sql\connection" folder, the ".ODBC" extension and the "SQL Connection" caption
    // seen in the expectations.
    PlainEditor editor{session, editorKind(repository::DocumentKindId::SqlConnection)};
};

// A fresh screen is locked with save disabled, but Ctrl+S with a typed name still stores a new
// object.
TEST_F(EditorBaseTest, NewScreenIsLockedButNameAndKeysStillSaveANewObject)
{
    const EditorUiState &ui = editor.uiState();
    EXPECT_TRUE(editor.gvLock);
    EXPECT_FALSE(ui.saveEnabled || ui.reloadEnabled || ui.deleteEnabled);
    EXPECT_TRUE(ui.nameEnabled);

    editor.name = QStringLiteral("NEWCON");
    editor.content = QStringLiteral("DSN=x\r\n");
    // True means handleKey took the key as a command.
    EXPECT_TRUE(editor.handleKey(Qt::Key_S, Qt::ControlModifier));
    EXPECT_TRUE(editor.calls.contains(QStringLiteral("store private sql\\connection .ODBC NEWCON")));
    // The save is followed by a load of the attributes only: content typed stays, the
    // saver is the creator, and the object is open.
    EXPECT_EQ(editor.shownAttributes.createdBy, kMe);
    EXPECT_EQ(editor.content, QStringLiteral("DSN=x\r\n"));
    EXPECT_FALSE(editor.gvLock);
    EXPECT_EQ(editor.uiState().info, QStringLiteral("Open"));
    EXPECT_EQ(editor.tabCaptions.last(), QStringLiteral("SQL Connection : NEWCON"));
}

// An empty store reply means nothing was stored, so no reload follows and no message is shown.
TEST_F(EditorBaseTest, SaveThatStoresNothingKeepsWhatWasTyped)
{
    editor.name = QStringLiteral("NEWCON");
    editor.shownAttributes.description = QStringLiteral("typed");
    editor.shownAttributes.longText = QStringLiteral("notes");
    editor.storeReply.clear(); // cancelled location, refused overwrite or no answer
    editor.bSaveClick();
    // Exactly one call: no download follows the store.
    EXPECT_EQ(editor.calls, QStringList{QStringLiteral("store private sql\\connection .ODBC NEWCON")});
    EXPECT_EQ(editor.shownAttributes.description, QStringLiteral("typed"));
    EXPECT_EQ(editor.shownAttributes.longText, QStringLiteral("notes"));
    EXPECT_TRUE(prompter.messages.isEmpty());
}

// Only a reply that says the document was stored is followed by the reload; a refusal keeps
// the description, object password, long text and content the user typed.
TEST_F(EditorBaseTest, RefusedSaveKeepsWhatWasTypedAndAStoredOneReloads)
{
    // Three gateway refusals and one success. The bool says whether a reload download is expected
    // after the store.
    const QList<std::pair<QString, bool>> replies{
        {QStringLiteral("Error : bad file name (letters, digits, \"_\", \".\", \"-\", at most 64)"), false},
        {QStringLiteral(
             "Error : NEWCON.odbc was created by other@example.com; only its creator may replace it"),
         false},
        {QStringLiteral("Error : the account does not belong to client DEMO"), false},
        {QStringLiteral("File saved : NEWCON.odbc"), true},
    };
    // The editor is shared across rounds, so the log, store, name and typed values are reset each
    // time.
    for (const auto &[reply, stored] : replies) {
        SCOPED_TRACE(reply.toStdString());
        editor.calls.clear();
        editor.stored.clear();
        editor.name = QStringLiteral("NEWCON");
        // Fresh attributes leave createdBy empty; only the reload after a stored save fills it in.
        editor.shownAttributes = DocumentAttributes{};
        editor.shownAttributes.description = QStringLiteral("typed");
        editor.shownAttributes.objectPassword = QStringLiteral("secret");
        editor.shownAttributes.longText = QStringLiteral("notes");
        editor.content = QStringLiteral("DSN=typed\r\n");
        editor.storeReply = reply;
        editor.bSaveClick();
        // A success gives two calls, store then download.
        EXPECT_EQ(editor.calls.size(), stored ? 2 : 1) << editor.calls.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(editor.shownAttributes.description, QStringLiteral("typed"));
        EXPECT_EQ(editor.shownAttributes.objectPassword, QStringLiteral("secret"));
        EXPECT_EQ(editor.shownAttributes.longText, QStringLiteral("notes"));
        EXPECT_EQ(editor.content, QStringLiteral("DSN=typed\r\n"));
        // Read back as stored: the saver's stamp is shown.
        EXPECT_EQ(editor.shownAttributes.createdBy, stored ? kMe : QString());
    }
}

// Values kept through the Windows-1252 code page: a character it lacks would come back as
// "?", so the save names the field and the characters and stores nothing.
TEST_F(EditorBaseTest, SaveRefusesCharactersTheCodePageLacks)
{
    // "ó" and "ö" exist in the code page, so the error lists only "Ł", "ź" and the emoji. It names
    // them in order with their code points, and no store call is made.
    editor.name = QStringLiteral("NEWCON");
    editor.content = QStringLiteral("DSN=Łódź;UID=wörker;PWD=😀\r\n");
    editor.bSaveClick();
    EXPECT_TRUE(editor.calls.isEmpty());
    EXPECT_EQ(
        prompter.errors,
        QStringList{QStringLiteral(
            "These characters cannot be stored (the object keeps its values in the Windows-1252 character "
            "set) and would come back as \"?\":\r\nConnection String: \"Ł\" (U+0141), \"ź\" (U+017A), "
            "\"😀\" (U+1F600)\r\nPlease change them; nothing was saved !!")});
    EXPECT_EQ(editor.content, QStringLiteral("DSN=Łódź;UID=wörker;PWD=😀\r\n"));

    // Every character here is expected to pass, so the store happens and no second error is added.
    editor.content = QStringLiteral("DSN=Zürich;UID=“€”\r\n");
    editor.bSaveClick();
    EXPECT_EQ(editor.calls.first(), QStringLiteral("store private sql\\connection .ODBC NEWCON"));
    EXPECT_EQ(prompter.errors.size(), 1);
}

// A download that is no document of the kind (the gateway's error text) is the empty-file
// failure with the gateway's words, never an empty object shown as "Open".
TEST_F(EditorBaseTest, DownloadThatIsNoDocumentShowsTheGatewaysTextAndStaysLocked)
{
    // Two gateway error texts, plus a valid document whose section tag is renamed to another kind.
    const QString texts[] = {
        QStringLiteral("Error : bad file name (letters, digits, \"_\", \".\", \"-\", at most 64)"),
        QStringLiteral("Error : the account does not belong to client DEMO"),
        document(kMe, false).replace(QStringLiteral("SQL-CONNECTION"), QStringLiteral("SAP-CONNECTION")),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        prompter.infos.clear();
        editor.shownAttributes.description = QStringLiteral("typed");
        editor.content = QStringLiteral("typed");
        editor.stored.insert(QStringLiteral("private/CON.odbc"), text);
        // loadData still returns true; only a damaged document makes it return false.
        EXPECT_TRUE(editor.loadData(QStringLiteral("CON"), true));
        ASSERT_EQ(prompter.infos.size(), 1);
        EXPECT_EQ(prompter.infos.first(),
                  repository::noDocumentMessage(QStringLiteral("File is emty !!"), text));
        // The message is the fixed empty-file text, a CRLF, then the first line of what was
        // downloaded.
        EXPECT_TRUE(prompter.infos.first().startsWith(QStringLiteral("File is emty !!\r\n") +
                                                      format::splitLines(text).first()));
        EXPECT_TRUE(editor.gvLock);
        EXPECT_EQ(editor.uiState().info, QString());
        EXPECT_FALSE(editor.uiState().saveEnabled);
        // Whatever was typed before the failed load is discarded along with the attributes.
        EXPECT_EQ(editor.shownAttributes, DocumentAttributes{});
        EXPECT_TRUE(editor.content.isEmpty());
        EXPECT_FALSE(editor.closed);
    }
}

// No name: the editor asks for one, focuses the name field and stores nothing.
TEST_F(EditorBaseTest, SaveWithoutNameAsksForOneAndStoresNothing)
{
    editor.bSaveClick();
    EXPECT_EQ(prompter.infos, QStringList{QStringLiteral("Please enter filename !!")});
    EXPECT_TRUE(editor.nameFocused);
    EXPECT_TRUE(editor.calls.isEmpty());
}

// Each case signs in with its client, loads CON from its location, and checks the lock, the info
// text and every control that the lock drives.
TEST_F(EditorBaseTest, LockDecisionFollowsCreatorProtectLocationAndClient)
{
    struct Case
    {
        const char *what;
        QString creator;
        bool protect;
        QString location;
        QString client;
        bool locked;
        QString info;
        bool buttonsEnabled; // save, reload, reset, name
        bool viewOffered;
        bool permanentDelete;
        bool contentShown;
    };
    // Own objects open editable whatever the protect flag or location. Another user's unprotected
    // private object opens read-only. Their protected one locks and offers the view button, unless
    // the client is QOR. Their public object locks without that button.
    const QList<Case> cases{
        {"own private", kMe, false, QStringLiteral("private"), QStringLiteral("DEMO"), false,
         QStringLiteral("Open"), true, false, true, true},
        {"own protected public", kMe, true, QStringLiteral("public"), QStringLiteral("DEMO"), false,
         QStringLiteral("Open"), true, false, true, true},
        {"other's open private", kOther, false, QStringLiteral("private"), QStringLiteral("DEMO"), false,
         QStringLiteral("Open"), false, false, false, true},
        {"other's protected", kOther, true, QStringLiteral("private"), QStringLiteral("DEMO"), true,
         QStringLiteral("Protected"), false, true, false, false},
        {"other's protected, admin client", kOther, true, QStringLiteral("private"), QStringLiteral("QOR"),
         false, QStringLiteral("Open"), false, false, false, true},
        {"other's public", kOther, false, QStringLiteral("public"), QStringLiteral("DEMO"), true,
         QStringLiteral("Protected"), false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Signing in again per case changes the client while keeping the same user.
        signIn(QStringLiteral("gateway.test"), c.client);
        editor.gvLocation = c.location;
        // Stored under the case's location so the download at gvLocation finds it.
        editor.stored.insert(c.location + QStringLiteral("/CON.odbc"), document(c.creator, c.protect));
        editor.frontTab = EditorTab::Content;
        ASSERT_TRUE(editor.loadData(QStringLiteral("CON"), true));
        const EditorUiState &ui = editor.uiState();
        EXPECT_EQ(editor.gvLock, c.locked);
        EXPECT_EQ(ui.info, c.info);
        EXPECT_EQ(ui.saveEnabled, c.buttonsEnabled);
        EXPECT_EQ(ui.reloadEnabled, c.buttonsEnabled);
        EXPECT_EQ(ui.deleteEnabled, c.buttonsEnabled);
        EXPECT_EQ(ui.nameEnabled, c.buttonsEnabled);
        EXPECT_EQ(ui.objectPasswordEnabled, c.buttonsEnabled);
        EXPECT_EQ(ui.passwordButtonVisible, c.viewOffered);
        EXPECT_EQ(ui.permanentDeleteVisible, c.permanentDelete);
        EXPECT_EQ(ui.contentShown, c.contentShown);
        EXPECT_EQ(ui.location, c.location);
        if (c.locked) {
            EXPECT_EQ(editor.frontTab, EditorTab::Attributes);
        }
        // Content is read even when locked; contentShown decides only whether it is displayed.
        EXPECT_EQ(editor.content, QStringLiteral("DSN=demo\r\n"));
    }
}

// An empty download shows the kind's empty-file message and clears the typed values.
TEST_F(EditorBaseTest, MissingObjectShowsTheKindsMessageAndStaysLockedAndEmpty)
{
    editor.shownAttributes.description = QStringLiteral("typed");
    editor.content = QStringLiteral("typed");
    EXPECT_TRUE(editor.loadData(QStringLiteral("NOPE"), true));
    EXPECT_EQ(prompter.infos, QStringList{QStringLiteral("File is emty !!")});
    EXPECT_TRUE(editor.gvLock);
    EXPECT_EQ(editor.shownAttributes, DocumentAttributes{});
    EXPECT_TRUE(editor.content.isEmpty());
    EXPECT_FALSE(editor.uiState().saveEnabled);
    // The download asks for the lower-case ".odbc" file name.
    EXPECT_EQ(editor.calls, QStringList{QStringLiteral("download private/NOPE.odbc")});
}

// An empty name clears the screen without any repository call or message.
TEST_F(EditorBaseTest, EmptyNameOnlyResetsTheScreen)
{
    editor.content = QStringLiteral("typed");
    EXPECT_TRUE(editor.loadData(QString(), true));
    EXPECT_TRUE(editor.calls.isEmpty());
    EXPECT_TRUE(editor.content.isEmpty());
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(EditorBaseTest, DamagedDocumentClosesTheScreen)
{
    // The attribute section lacks its eleventh line (the long text).
    QString text = document(kMe, false);
    // Finds the end marker of the attribute section.
    const int longText = text.indexOf(QStringLiteral("[END-ATTRIBUTES]"));
    // Starting three characters before the marker skips the CRLF that ends the long-text line.
    // With "...\r\nnotes\r\n[END-ATTRIBUTES]", the search finds the CRLF before "notes", and +2
    // lands on the "n".
    const int lineStart = text.lastIndexOf(QStringLiteral("\r\n"), longText - 3) + 2;
    // Removes "notes\r\n", leaving the section one line short.
    text.remove(lineStart, longText - lineStart);
    editor.stored.insert(QStringLiteral("private/BAD.odbc"), text);

    // A damaged document returns false, shows the support error and closes the screen.
    EXPECT_FALSE(editor.loadData(QStringLiteral("BAD"), true));
    EXPECT_EQ(prompter.errors, QStringList{QStringLiteral("File Error !!\r\nPlease contact support.")});
    EXPECT_TRUE(editor.closed);
    EXPECT_TRUE(editor.gvLock);
}

TEST_F(EditorBaseTest, OpenTakesTheChosenLocationAndNameAndShowsTheContentTab)
{
    editor.stored.insert(QStringLiteral("public/PUB.odbc"), document(kMe, false));
    editor.chosenName = QStringLiteral("PUB");
    editor.chosenLocation = QStringLiteral("public");
    editor.bOpenClick();
    // Folder "sql\connection", lock false shown as 0, own-only true shown as 1.
    EXPECT_EQ(editor.calls.first(), QStringLiteral("choose sql\\connection 0 1"));
    EXPECT_EQ(editor.gvLocation, QStringLiteral("public"));
    EXPECT_EQ(editor.name, QStringLiteral("PUB"));
    // gvFilenameLast remembers the opened name; the reset test relies on it.
    EXPECT_EQ(editor.gvFilenameLast, QStringLiteral("PUB"));
    EXPECT_EQ(editor.frontTab, EditorTab::Content);
    EXPECT_EQ(editor.tabCaptions, QStringList{QStringLiteral("SQL Connection : PUB")});

    // Nothing chosen: nothing changes.
    editor.chosenName.clear();
    // With no chosen name, chooseObject returns the current location and no load or caption
    // follows.
    editor.bOpenClick();
    EXPECT_EQ(editor.gvLocation, QStringLiteral("public"));
    EXPECT_EQ(editor.tabCaptions.size(), 1);
}

TEST_F(EditorBaseTest, ResetKeepsTheAttributesOfTheObjectJustOpenedOnly)
{
    editor.stored.insert(QStringLiteral("private/CON.odbc"), document(kMe, false));
    editor.chosenName = QStringLiteral("CON");
    editor.chosenLocation = QStringLiteral("private");
    editor.bOpenClick();

    // The first reset is declined, so the content stays.
    prompter.confirmAnswers << false;
    editor.bDeleteClick();
    EXPECT_EQ(prompter.questions.last(), QStringLiteral("Erase connection \"CON\" ? (Not File)"));
    EXPECT_FALSE(editor.content.isEmpty());

    // With no queued answer left, this reset goes ahead.
    editor.bDeleteClick();
    // The name still matches the object just opened, so its creator and description stay while
    // content and long text go.
    EXPECT_TRUE(editor.content.isEmpty());
    EXPECT_TRUE(editor.shownAttributes.longText.isEmpty());
    EXPECT_EQ(editor.shownAttributes.createdBy, kMe);
    EXPECT_EQ(editor.shownAttributes.description, QStringLiteral("demo"));

    // Once the name differs from the opened one, a reset clears every attribute.
    editor.name = QStringLiteral("CON2");
    editor.bDeleteClick();
    EXPECT_EQ(editor.shownAttributes, DocumentAttributes{});
    // A reset never calls removeObject or changes the location.
    EXPECT_EQ(editor.gvLocation, QStringLiteral("private")); // the repository is not touched
    EXPECT_FALSE(editor.calls.join(QLatin1Char(' ')).contains(QStringLiteral("remove")));
}

TEST_F(EditorBaseTest, ObjectPasswordPanel)
{
    // Signed in as kOther against a protected object created by kMe, so the load locks and offers
    // the view button.
    signIn(QStringLiteral("gateway.test"), QStringLiteral("DEMO"), kOther); // another user's protected object
    editor.stored.insert(QStringLiteral("private/SEC.odbc"), document(kMe, true, QStringLiteral("pw")));
    editor.name = QStringLiteral("SEC");
    ASSERT_TRUE(editor.loadData(QStringLiteral("SEC"), true));
    ASSERT_TRUE(editor.uiState().passwordButtonVisible);

    // Wrong password: one second, then the message, and the panel goes away.
    editor.bPasswordClick();
    EXPECT_TRUE(editor.uiState().passwordPanelVisible);
    EXPECT_EQ(editor.gvCmdDesigner, QStringLiteral("view"));
    editor.typedPassword = QStringLiteral("nope");
    editor.bOkClick();
    // A wrong password waits 1000 ms before the message, then hides the panel and keeps the
    // content hidden.
    EXPECT_EQ(prompter.pauses, QList<int>{1000});
    EXPECT_EQ(prompter.infos.last(), QStringLiteral("Wrong password !!"));
    EXPECT_FALSE(editor.uiState().passwordPanelVisible);
    EXPECT_FALSE(editor.uiState().contentShown);

    // Right password: content shown, still locked against saving.
    editor.bPasswordClick();
    editor.typedPassword = QStringLiteral("pw");
    editor.bOkClick();
    EXPECT_TRUE(editor.uiState().contentShown);
    EXPECT_TRUE(editor.gvLock);
    EXPECT_FALSE(editor.uiState().saveEnabled);
    EXPECT_FALSE(editor.uiState().passwordPanelVisible);
    EXPECT_EQ(logLines.last(),
              QStringLiteral("[SQL Connection] : SEC (private) - View Locked ODBC Connection String"));
    // Ctrl+Shift+S is no command, so handleKey returns false; plain Ctrl+S is taken, but with save
    // disabled nothing is stored.
    EXPECT_FALSE(editor.handleKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));
    editor.handleKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(editor.calls.join(QLatin1Char(' ')).contains(QStringLiteral("store")));
}

// This object has no object password, so OK reports that without the pause, and the panel stays
// until Cancel.
TEST_F(EditorBaseTest, ObjectPasswordPanelWithoutPasswordStaysOpen)
{
    editor.stored.insert(QStringLiteral("private/CON.odbc"), document(kMe, false));
    editor.name = QStringLiteral("CON");
    editor.loadData(QStringLiteral("CON"), true);
    editor.bPDeleteClick();
    editor.bOkClick();
    EXPECT_EQ(prompter.infos, QStringList{QStringLiteral("Password is empty !!")});
    EXPECT_TRUE(editor.uiState().passwordPanelVisible);
    EXPECT_TRUE(prompter.pauses.isEmpty());
    editor.bCancelClick();
    EXPECT_FALSE(editor.uiState().passwordPanelVisible);
}

// The delete panel's OK removes only when the password matches. A "refused" reply leaves the
// screen as it was; "succeed" empties it and locks it.
TEST_F(EditorBaseTest, PermanentDeletionEmptiesTheScreenOnlyOnSucceed)
{
    editor.stored.insert(QStringLiteral("private/DEL.odbc"), document(kMe, false, QStringLiteral("pw")));
    editor.name = QStringLiteral("DEL");
    editor.loadData(QStringLiteral("DEL"), true);
    ASSERT_TRUE(editor.uiState().permanentDeleteVisible);
    editor.typedPassword = QStringLiteral("pw");

    editor.deleteReply = QStringLiteral("refused");
    editor.bPDeleteClick();
    EXPECT_EQ(editor.gvCmdDesigner, QStringLiteral("delete"));
    editor.bOkClick();
    // removeObject logs the name joined directly to the ".ODBC" extension.
    EXPECT_TRUE(editor.calls.contains(QStringLiteral("remove private DEL.ODBC")));
    EXPECT_EQ(editor.name, QStringLiteral("DEL"));

    editor.deleteReply = QStringLiteral("succeed");
    editor.bPDeleteClick();
    editor.bOkClick();
    EXPECT_TRUE(editor.name.isEmpty());
    EXPECT_TRUE(editor.content.isEmpty());
    EXPECT_TRUE(editor.gvLock);
    EXPECT_FALSE(editor.uiState().permanentDeleteVisible);
}

// keyCommand maps only exact modifier sets; any extra modifier, or a missing one, gives None.
TEST(EditorKeys, OnlyPlainFunctionKeysAndCtrlAloneCount)
{
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        EditorCommand command;
    };
    const QList<Case> cases{
        {Qt::Key_F8, Qt::NoModifier, EditorCommand::MainAction},
        {Qt::Key_F5, Qt::NoModifier, EditorCommand::Reload},
        {Qt::Key_S, Qt::ControlModifier, EditorCommand::Save},
        {Qt::Key_D, Qt::ControlModifier, EditorCommand::Reset},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, EditorCommand::None},
        {Qt::Key_D, Qt::ControlModifier | Qt::AltModifier, EditorCommand::None},
        {Qt::Key_S, Qt::NoModifier, EditorCommand::None},
        {Qt::Key_F5, Qt::ShiftModifier, EditorCommand::None},
        {Qt::Key_F8, Qt::ControlModifier, EditorCommand::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EditorBase::keyCommand(c.key, c.modifiers), c.command) << c.key << " " << int(c.modifiers);
}

// The filter refuses the second set for both "DEMO" and "QOR". Only the lower-case "qor" accepts
// them, so the client comparison is case-sensitive.
TEST(EditorKeys, NameFilterOutsideTheLowerCaseAdministrativeClient)
{
    // The backspace character must pass so that editing the name field still works.
    const QString allowed = QStringLiteral("aZ09-._\b");
    const QString refused = QStringLiteral("/ \\:*?\"<>|~äé");
    for (const QString &client : {QStringLiteral("DEMO"), QStringLiteral("QOR")}) {
        for (QChar c : allowed)
            EXPECT_TRUE(EditorBase::acceptsNameCharacter(c, client)) << int(c.unicode());
        for (QChar c : refused)
            EXPECT_FALSE(EditorBase::acceptsNameCharacter(c, client)) << int(c.unicode());
    }
    for (QChar c : refused)
        EXPECT_TRUE(EditorBase::acceptsNameCharacter(c, QStringLiteral("qor")));
}

// Keys follow the state of their buttons: F5 and Ctrl+D are taken but do nothing while disabled,
// and F8 still runs the main action.
TEST_F(EditorBaseTest, KeysDoWhatTheirButtonsMay)
{
    // Another user's open object: reload, save and reset are disabled, so are their keys.
    editor.stored.insert(QStringLiteral("private/CON.odbc"), document(kOther, false));
    editor.name = QStringLiteral("CON");
    editor.loadData(QStringLiteral("CON"), true);
    editor.calls.clear();
    EXPECT_TRUE(editor.handleKey(Qt::Key_F5, Qt::NoModifier));
    EXPECT_TRUE(editor.handleKey(Qt::Key_D, Qt::ControlModifier));
    EXPECT_TRUE(editor.calls.isEmpty());
    EXPECT_TRUE(prompter.questions.isEmpty());
    EXPECT_TRUE(editor.handleKey(Qt::Key_F8, Qt::NoModifier));
    EXPECT_TRUE(editor.mainActionRun);
}

} // namespace
