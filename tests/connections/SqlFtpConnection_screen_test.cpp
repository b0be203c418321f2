/*
 * Tests the SQL and FTP connection editor screens on a scripted transport. The SQL tests cover the
 * line ends of a stored connection string, the test-logon request and its two log lines, masking
 * of a password quoted in a reply, hiding another user's public connection, and the upper-case
 * object password. The FTP tests check that the screen has no lock, object password or shortcut
 * keys. They also cover the two-character port, reset, a missing object, and the workspace tab
 * caption after reload. Each fixture shows its screen; FTP's load() queues one prepared document
 * and reloads object FTP.
 */
#include "src/connections/TfrmFTPConnection1.h"
#include "src/connections/TfrmSQLConnection1.h"
#include "src/repository/FtpConnectionDocument.h"
#include "src/repository/SqlConnectionDocument.h"
#include "tests/connections/ScreenFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace kivo;
using namespace kivo::test;

namespace {

class SqlConnectionScreen : public ScreenFixture
{
protected:
    SqlConnectionScreen() { screen.show(); }
    TfrmSQLConnection1 screen{session};
};

TEST_F(SqlConnectionScreen, TwoLineConnectionStringComesBackWithClosingLineBreak)
{
    // The stored string has CR LF between its two lines.
    transport.replyWith(
        repository::SqlConnectionDocument::prepareFile(
            attributes(), stampBy(kMe), QStringLiteral("Driver={SQLite3};\r\nDatabase=demo.db"))
            .toUtf8());
    screen.eFileName->setText(QStringLiteral("DB"));
    screen.loadData(QStringLiteral("DB"), true);
    screen.tasks().waitForDone();
    // The editor shows line feeds and adds a closing line break after the last line.
    EXPECT_EQ(screen.mConString->toPlainText(), QStringLiteral("Driver={SQLite3};\nDatabase=demo.db\n"));
    EXPECT_TRUE(screen.bTestCon->isEnabled());

    // The test sends the string as the field holds it (CR LF line ends) and logs the reply.
    transport.replyWith("Connected");
    // F8 in the connection string field runs the test logon.
    QTest::keyClick(screen.mConString, Qt::Key_F8);
    screen.tasks().waitForDone();
    EXPECT_TRUE(lastBody().startsWith(QStringLiteral("qor_data/sql_logon/DEMO")));
    EXPECT_EQ(transport.requests.last().url, QStringLiteral("http://gateway.test:9020"));
    // The two lines are "Login to Database" before the request and then the reply text itself.
    EXPECT_EQ(logLines.mid(logLines.size() - 2),
              (QStringList{QStringLiteral("[SQL Connection] : Login to Database"),
                           QStringLiteral("[SQL Connection] : Connected")}));
}

TEST_F(SqlConnectionScreen, EmptyConnectionStringStillWritesBothLogLines)
{
    // With an empty connection string both lines are still written, and the second is just the tag
    // with nothing after it.
    screen.bTestConClick();
    screen.tasks().waitForDone();
    EXPECT_EQ(logLines, (QStringList{QStringLiteral("[SQL Connection] : Login to Database"),
                                     QStringLiteral("[SQL Connection] : ")}));
}

TEST_F(SqlConnectionScreen, ReplyQuotingThePasswordIsLoggedMasked)
{
    // The PWD value quoted back in the reply is replaced by eight asterisks in the log.
    screen.mConString->setPlainText(QStringLiteral("Driver={PostgreSQL Unicode};UID=me;PWD=topsecret"));
    transport.replyWith("Error: cannot connect with UID=me;PWD=topsecret");
    screen.bTestConClick();
    screen.tasks().waitForDone();
    EXPECT_EQ(logLines.last(),
              QStringLiteral("[SQL Connection] : Error: cannot connect with UID=me;PWD=********"));
}

TEST_F(SqlConnectionScreen, PublicConnectionOfAnotherUserIsHidden)
{
    // The location is set to public before loading an object created by kOther.
    screen.gvLocation = QStringLiteral("public");
    transport.replyWith(
        repository::SqlConnectionDocument::prepareFile(attributes(), stampBy(kOther), QStringLiteral("DSN=x"))
            .toUtf8());
    screen.eFileName->setText(QStringLiteral("DB"));
    screen.loadData(QStringLiteral("DB"), true);
    screen.tasks().waitForDone();
    EXPECT_FALSE(!screen.pConnection->isHidden());
    EXPECT_FALSE(screen.bTestCon->isEnabled());
    EXPECT_EQ(screen.lbInfo->text(), QStringLiteral("Protected"));
}

TEST_F(SqlConnectionScreen, ObjectPasswordIsUpperCase)
{
    // Typed lower-case letters are turned to upper case in the object password field.
    QTest::keyClicks(screen.ePassword, QStringLiteral("abc"));
    EXPECT_EQ(screen.ePassword->text(), QStringLiteral("ABC"));
}

class FtpConnectionScreen : public ScreenFixture
{
protected:
    FtpConnectionScreen() { screen.show(); }

    void load(const QString &creator)
    {
        // The FTP document holds the host, port "21", user "u", password "p" and folder "/in". The
        // creator decides who owns it.
        transport.replyWith(repository::FtpConnectionDocument::prepareFile(
                                attributes(), stampBy(creator),
                                {QStringLiteral("ftp.example.com"), QStringLiteral("21"), QStringLiteral("u"),
                                 QStringLiteral("p"), QStringLiteral("/in")})
                                .toUtf8());
        screen.eFileName->setText(QStringLiteral("FTP"));
        screen.bReload->click();
        screen.tasks().waitForDone();
    }

    TfrmFTPConnection1 screen{session};
};

TEST_F(FtpConnectionScreen, NoLockNoPasswordNoKeys)
{
    EXPECT_FALSE(screen.ePassword->isVisibleTo(&screen));
    EXPECT_FALSE(screen.cbHide->isVisibleTo(&screen));
    EXPECT_FALSE(screen.bLite->isVisibleTo(&screen));
    load(kOther); // another user's object opens fully editable
    EXPECT_EQ(screen.eFTPHost->text(), QStringLiteral("ftp.example.com"));
    EXPECT_TRUE(screen.bSave->isEnabled());
    EXPECT_TRUE(screen.eFileName->isEnabled());
    EXPECT_TRUE(!screen.pConnection->isHidden());
    EXPECT_FALSE(screen.bPassword->isVisibleTo(&screen));
    EXPECT_FALSE(screen.bPDelete->isVisibleTo(&screen));
    EXPECT_EQ(screen.tabCaption(), QStringLiteral("FTP Connection : FTP"));

    const int sent = transport.requests.size();
    // F5, Ctrl+S and Ctrl+D in the name field send no request and ask no question.
    for (auto [key, modifiers] : {std::pair{Qt::Key_F5, Qt::KeyboardModifiers(Qt::NoModifier)},
                                  std::pair{Qt::Key_S, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                  std::pair{Qt::Key_D, Qt::KeyboardModifiers(Qt::ControlModifier)}})
        QTest::keyClick(screen.eFileName, key, modifiers);
    EXPECT_EQ(transport.requests.size(), sent);
    EXPECT_TRUE(prompter.questions.isEmpty());
}

TEST_F(FtpConnectionScreen, PortTakesTwoDigitsAndResetAlwaysEmptiesTheAttributes)
{
    // Typing "2121" keeps only "21", because the port field takes two characters.
    QTest::keyClicks(screen.eFTPPort, QStringLiteral("2121"));
    EXPECT_EQ(screen.eFTPPort->text(), QStringLiteral("21"));

    load(kMe);
    screen.gvFilenameLast = QStringLiteral("FTP"); // unchanged name
    // Delete asks about the fields, not the file. It then empties the description, creator and
    // host, and sets the group back to "Others".
    screen.bDelete->click();
    EXPECT_EQ(prompter.questions.last(), QStringLiteral("Erase connection \"FTP\" ? (Not File)"));
    EXPECT_TRUE(screen.eDescription->text().isEmpty());
    EXPECT_TRUE(screen.eCreatedBy->text().isEmpty());
    EXPECT_EQ(screen.cbGroup->currentText(), QStringLiteral("Others"));
    EXPECT_TRUE(screen.eFTPHost->text().isEmpty());
}

TEST_F(FtpConnectionScreen, ReloadNamesTheWorkspaceTab)
{
    // As the workspace places a tool: its main panel inside a tab sheet.
    QTabWidget tabs;
    // The sheet is owned by the tab widget once it is added. Adding pMain to the sheet's layout
    // reparents the panel into it.
    auto *sheet = new QWidget;
    (new QVBoxLayout(sheet))->addWidget(screen.pMain());
    // The tab starts with the caption the screen has before loading. After reload the tab text
    // must read "FTP Connection : FTP".
    tabs.addTab(sheet, screen.caption());
    load(kMe);
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("FTP Connection : FTP"));
    screen.layout()->addWidget(screen.pMain()); // the panel goes with its screen, not the tabs
}

TEST_F(FtpConnectionScreen, MissingObjectSaysFileIsEmpty)
{
    // With no reply queued for NONE, the reload ends in a single "File is empty !!" info.
    screen.eFileName->setText(QStringLiteral("NONE"));
    screen.bReload->click();
    screen.tasks().waitForDone();
    EXPECT_EQ(prompter.infos, QStringList{QStringLiteral("File is empty !!")});
}

} // namespace
