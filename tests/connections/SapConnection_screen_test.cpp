/*
 * Tests the SAP connection editor screen on a scripted transport. It covers input filters,
 * keyboard shortcuts, saving a new object and reloading it, and what loading shows for own,
 * protected and public objects. It also covers starting SAP GUI and the web GUI, test logon with
 * its token, and resetting fields. The fixture records started programs and opened pages instead
 * of running them, plugs in scripted repository dialogs, and shows the screen. load() queues one
 * prepared document for object CON and waits for the screen's tasks. Tests that need more replies
 * queue them in request order before acting.
 */
#include "src/connections/TfrmSAPConnection1.h"
#include "tests/connections/ScreenFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace kivo;
using namespace kivo::test;

namespace {

class SapConnectionScreen : public ScreenFixture
{
protected:
    SapConnectionScreen()
    {
        // The program and then each argument are appended to one flat list, so started[0] is the
        // program and the arguments follow.
        screen.processStarter = [this](const QString &program, const QStringList &arguments) {
            started << program;
            started << arguments;
            return true;
        };
        screen.pageOpener = [this](bool internetExplorer, const QString &url) {
            opened << (internetExplorer ? QStringLiteral("IE ") : QStringLiteral("Edge ")) + url;
        };
        screen.setRepositoryDialogs(&dialogs);
        screen.show();
    }

    // Loads CON from a scripted download.
    void load(const QString &creator, bool protect = false, const QString &objectPassword = {},
              const repository::SapConnection &c = sampleSapConnection())
    {
        // The creator goes into the save stamp and the protection settings into the attributes.
        // This lets each test choose who owns the object and whether it is locked.
        transport.replyWith(repository::SapConnectionDocument::prepareFile(
                                attributes(protect, objectPassword), stampBy(creator), c)
                                .toUtf8());
        screen.eFileName->setText(QStringLiteral("CON"));
        screen.loadData(QStringLiteral("CON"), true);
        screen.tasks().waitForDone();
    }

    TfrmSAPConnection1 screen{session};
    QStringList started;
    QStringList opened;
};

TEST_F(SapConnectionScreen, FieldInputRules)
{
    struct Case
    {
        QLineEdit *field;
        const char *typed;
        const char *expected;
    };
    signIn(QStringLiteral("gateway.test"),
           QStringLiteral("QOR")); // upper case: the name filter still applies
    // Each row traces one field's filter. In "ab/c-1.x_y" the slash is dropped and letters are
    // upper-cased. "1a23" rejects the letter and stops at two digits. "12x34" keeps three digits.
    // "devx" keeps three letters upper-cased. "developer0123" is cut to twelve characters.
    const QList<Case> cases{
        {screen.eFileName, "ab/c-1.x_y", "ABC-1.X_Y"},
        {screen.eSAPSysNO, "1a23", "12"},
        {screen.eSAPClient, "12x34", "123"},
        {screen.eSAPSysID, "devx", "DEV"},
        {screen.eSAPUsername, "developer0123", "DEVELOPER012"},
    };
    for (const Case &c : cases) {
        c.field->clear();
        // Typing key by key sends each character through the field's input rules, which setText
        // would bypass.
        QTest::keyClicks(c.field, QString::fromUtf8(c.typed));
        EXPECT_EQ(c.field->text(), QString::fromUtf8(c.expected)) << c.typed;
    }
    EXPECT_EQ(screen.eSAPApps->maxLength(), 60);
    EXPECT_EQ(screen.eSAPRouter->maxLength(), 100);
    EXPECT_EQ(screen.eSAPPassword->maxLength(), 30);
    EXPECT_EQ(screen.eSAPPassword->echoMode(), QLineEdit::Password);
    // The checkbox is enabled by hand, since nothing is loaded. Clicking it switches the password
    // field to plain echo.
    screen.cbViewPassword->setEnabled(true);
    screen.cbViewPassword->click();
    EXPECT_EQ(screen.eSAPPassword->echoMode(), QLineEdit::Normal);
}

TEST_F(SapConnectionScreen, NewScreenKeysOnTheNameField)
{
    EXPECT_FALSE(screen.bSave->isEnabled());
    EXPECT_FALSE(screen.bTestCon->isEnabled());
    EXPECT_TRUE(screen.eFileName->isEnabled());
    // On a new screen the connection panel starts hidden.
    EXPECT_FALSE(!screen.pConnection->isHidden());

    // Ctrl+Shift+S does nothing: no prompt and no request.
    QTest::keyClick(screen.eFileName, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    screen.tasks().waitForDone();
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_TRUE(transport.requests.isEmpty());

    // Plain Ctrl+S with an empty name only asks for a file name and sends nothing.
    QTest::keyClick(screen.eFileName, Qt::Key_S, Qt::ControlModifier);
    screen.tasks().waitForDone();
    EXPECT_EQ(prompter.infos, QStringList{QStringLiteral("Please enter filename !!")});
    EXPECT_TRUE(screen.eFileName->text().isEmpty());
}

TEST_F(SapConnectionScreen, TypedNameAndCtrlSSaveANewObjectThatComesBackWhole)
{
    // The name is typed in lower case and the field upper-cases it. That is why the question names
    // "ERP.sapc".
    QTest::keyClicks(screen.eFileName, QStringLiteral("erp"));
    screen.setConnection(sampleSapConnection());
    // These two replies answer the existence check with nothing and the upload with "succeed".
    transport.replyWith("");        // check: no such object
    transport.replyWith("succeed"); // upload
    // Ctrl+S also saves when focus is in the router field, not only in the name field.
    QTest::keyClick(screen.eSAPRouter, Qt::Key_S, Qt::ControlModifier);
    screen.tasks().waitForDone();
    ASSERT_EQ(transport.requests.size(), 3);
    EXPECT_EQ(prompter.questions,
              QStringList{QStringLiteral("[DEMO-Cloud Private]\rSave a new File \"ERP.sapc\" ?")});
    // Three requests go out. Request 1 carries the document, and request 2 names ERP.sapc.
    const QString uploaded = QString::fromUtf8(transport.requests.at(1).body);
    EXPECT_TRUE(uploaded.contains(QStringLiteral("[SAP-CONNECTION]")));
    EXPECT_TRUE(QString::fromUtf8(transport.requests.at(2).body).contains(QStringLiteral("ERP.sapc")));

    // Stored and loaded again, every value comes back, the two-line parameter included.
    const QString document = uploaded.mid(uploaded.indexOf(QStringLiteral("[SAP-CONNECTION]")));
    TfrmSAPConnection1 other(session);
    transport.replyWith(document.toUtf8());
    other.eFileName->setText(QStringLiteral("ERP"));
    other.loadData(QStringLiteral("ERP"), true);
    other.tasks().waitForDone();
    EXPECT_EQ(other.connection(), sampleSapConnection());
    EXPECT_EQ(other.eCreatedBy->text(), kMe);
    EXPECT_EQ(other.lbInfo->text(), QStringLiteral("Open"));
}

TEST_F(SapConnectionScreen, OwnObjectLoadsOpenWithEveryField)
{
    load(kMe);
    // The first request names the folder and the file CON.sapc, separated by CR LF.
    EXPECT_TRUE(transport.requests.first().body.contains("sap\\connection\r\nCON.sapc"));
    EXPECT_EQ(screen.lbInfo->text(), QStringLiteral("Open"));
    EXPECT_EQ(screen.lbLocation->text(), QStringLiteral("private"));
    EXPECT_TRUE(!screen.pConnection->isHidden());
    EXPECT_TRUE(screen.bSave->isEnabled());
    // For the user's own object the delete button shows and the object-password button does not.
    EXPECT_TRUE(screen.bPDelete->isVisibleTo(&screen));
    EXPECT_FALSE(screen.bPassword->isVisibleTo(&screen));
    EXPECT_EQ(screen.connection(), sampleSapConnection());
    EXPECT_TRUE(screen.rb2->isChecked());
    // The stored two-line parameter appears with a plain line feed between its lines.
    EXPECT_EQ(screen.mTCodeParameter->toPlainText(), QStringLiteral("-command=SE38\n-type=Transaction"));
}

TEST_F(SapConnectionScreen, OtherUsersProtectedObjectNeedsTheObjectPassword)
{
    // The object belongs to kOther and is protected with object password "open". It loads as
    // Protected with the panel hidden and most controls disabled.
    load(kOther, true, QStringLiteral("open"));
    EXPECT_EQ(screen.lbInfo->text(), QStringLiteral("Protected"));
    EXPECT_EQ(screen.PageControl1->currentIndex(), 0);
    EXPECT_FALSE(!screen.pConnection->isHidden());
    EXPECT_FALSE(screen.bTestCon->isEnabled());
    EXPECT_TRUE(screen.bPassword->isVisibleTo(&screen));
    EXPECT_FALSE(screen.bPDelete->isVisibleTo(&screen));
    EXPECT_FALSE(screen.eFileName->isEnabled());
    EXPECT_FALSE(screen.cbViewPassword->isEnabled());

    // The password button opens the password panel. The right password reveals the connection for
    // viewing only: testing is enabled, saving is not, and a "View Locked" line is logged.
    screen.bPassword->click();
    EXPECT_TRUE(screen.pPassword->isVisibleTo(&screen));
    QTest::keyClicks(screen.ePassword2, QStringLiteral("open"));
    screen.bOk->click();
    screen.tasks().waitForDone();
    EXPECT_FALSE(screen.pPassword->isVisibleTo(&screen));
    EXPECT_TRUE(!screen.pConnection->isHidden());
    EXPECT_TRUE(screen.bTestCon->isEnabled());
    EXPECT_FALSE(screen.bSave->isEnabled());
    EXPECT_EQ(logLines.last(),
              QStringLiteral("[SAP Connection] : CON (private) - View Locked SAP Connection"));
}

TEST_F(SapConnectionScreen, PublicObjectOfAnotherUserIsLockedWithoutView)
{
    // The location is set before loading. Another user's public object stays hidden, with no
    // password button and the web GUI disabled.
    screen.gvLocation = QStringLiteral("public");
    load(kOther);
    EXPECT_EQ(screen.lbInfo->text(), QStringLiteral("Protected"));
    EXPECT_FALSE(!screen.pConnection->isHidden());
    EXPECT_FALSE(screen.bPassword->isVisibleTo(&screen));
    EXPECT_FALSE(screen.bWEBGUI->isEnabled());
}

TEST_F(SapConnectionScreen, DamagedDocumentClosesTheScreen)
{
    QString text =
        repository::SapConnectionDocument::prepareFile(attributes(), stampBy(kMe), sampleSapConnection());
    // One line of the prepared document is replaced with text the reader rejects. The screen then
    // reports a file error, asks once to close, and sets gvLock.
    text.replace(QStringLiteral("demo\r\n\r\n0\r\n"), QStringLiteral("demo\r\n\r\nmaybe\r\n"));
    transport.replyWith(text.toUtf8());
    QSignalSpy closed(&screen, &ToolScreen::closeRequested);
    screen.eFileName->setText(QStringLiteral("CON"));
    // The reload button is enabled by hand so that the click reaches the reload action.
    screen.bReload->setEnabled(true);
    screen.bReload->click();
    screen.tasks().waitForDone();
    EXPECT_EQ(prompter.errors, QStringList{QStringLiteral("File Error !!\r\nPlease contact support.")});
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(screen.gvLock);
}

TEST_F(SapConnectionScreen, OpenSapGuiStartsTheProgramWithAnArgumentList)
{
    load(kMe);
    // The executable path comes from the session's local values, which setLocal replaces.
    LocalValues local;
    local.gvSapGuiExecutable = QStringLiteral("/opt/sap/sapshcut");
    session.setLocal(local);
    screen.bSAPGUI->click();
    ASSERT_FALSE(started.isEmpty());
    EXPECT_EQ(started.first(), QStringLiteral("/opt/sap/sapshcut"));
    // Each value is its own list entry. The password keeps its tilde and quote with no quoting
    // added. The two parameter lines become the last two entries.
    EXPECT_EQ(started.mid(1),
              (QStringList{QStringLiteral("start"), QStringLiteral("sapshcut"),
                           QStringLiteral("-guiparm=/H/router/S/3299sap.example.org 00"),
                           QStringLiteral("-System=DEV"), QStringLiteral("-client=100"),
                           QStringLiteral("-pw=pa~ss\"wörd"), QStringLiteral("-user=DEVELOPER"),
                           QStringLiteral("-command=SE38"), QStringLiteral("-type=Transaction")}));
    EXPECT_EQ(logLines.last(), QStringLiteral("[SAP Connection] : Open SAP GUI"));

    // A missing value: nothing starts, nothing is said.
    started.clear();
    // With the password empty, nothing starts and no message is shown.
    screen.eSAPPassword->clear();
    screen.bSAPGUI->click();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(SapConnectionScreen, OpenWebGuiOpensThePageWithoutLoggingThePassword)
{
    load(kMe);
    screen.bWEBGUI->click();
    // The "Edge " prefix shows that the opener was called with internetExplorer false.
    EXPECT_EQ(opened,
              QStringList{QStringLiteral("Edge https://sap.example.org/sap/bc/gui/sap/its/webgui??"
                                         "&sap-client=100&sap-user=DEVELOPER&sap-password=pa~ss\"wörd")});
    EXPECT_EQ(logLines.last(), QStringLiteral("[SAP Connection] : Open WEB GUI"));
    EXPECT_FALSE(logLines.join(QString()).contains(QStringLiteral("wörd")));
}

TEST_F(SapConnectionScreen, TestConnectionKeepsTheTokenAndLogsItMasked)
{
    load(kMe);
    // The token is the text after "~" in the reply. F8 in the applications field runs the test
    // logon.
    transport.replyWith("Logon successful~TOKEN-1234");
    QTest::keyClick(screen.eSAPApps, Qt::Key_F8);
    screen.tasks().waitForDone();
    // The logon request body starts with the logon command and the account's client.
    EXPECT_TRUE(lastBody().startsWith(QStringLiteral("qor_data/sap_logon/DEMO")));
    EXPECT_EQ(screen.lbToken->text(), QStringLiteral("TOKEN-1234"));
    EXPECT_EQ(session.sapToken().gvSAPToken, QStringLiteral("TOKEN-1234"));
    EXPECT_TRUE(logLines.contains(QStringLiteral("[SAP Connection] : Login to SAP")));
    EXPECT_FALSE(logLines.join(QString()).contains(QStringLiteral("TOKEN-1234")));

    // A reply without a token leaves the token where it was.
    transport.replyWith("Logon failed: wrong password");
    screen.bTestCon->click();
    screen.tasks().waitForDone();
    EXPECT_EQ(screen.lbToken->text(), QStringLiteral("TOKEN-1234"));
    EXPECT_EQ(session.sapToken().gvSAPToken, QStringLiteral("TOKEN-1234"));
}

TEST_F(SapConnectionScreen, ResetEmptiesTheConnectionButKeepsBrowserAndToken)
{
    load(kMe);
    screen.lbToken->setText(QStringLiteral("T"));
    // With gvFilenameLast equal to the name, Ctrl+D asks to erase the fields, not the file.
    screen.gvFilenameLast = QStringLiteral("CON");
    QTest::keyClick(screen.eSAPUsername, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(prompter.questions.last(), QStringLiteral("Erase connection \"CON\" ? (Not File)"));
    // After reset the connection equals a default one with internetExplorer false, while the token
    // label and description stay as they were.
    repository::SapConnection empty;
    empty.internetExplorer = false;
    EXPECT_EQ(screen.connection(), empty);
    EXPECT_EQ(screen.lbToken->text(), QStringLiteral("T"));
    EXPECT_EQ(screen.eDescription->text(), QStringLiteral("demo"));
}

} // namespace
