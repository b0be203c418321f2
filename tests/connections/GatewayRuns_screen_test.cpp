/*
 * Runs the SAP and SQL connection screens and the launcher against a real gateway process, which
 * is started once and shared by every test in the program. The fixture signs the session in as the
 * gateway's demo user. It also collects each log line with its first 20 characters cut off, so
 * assertions compare only the message text. Each test drives a screen action, waits on that
 * screen's task queue, and then checks widgets, the session's SAP token, prompter messages and log
 * lines. Steps inside a test run in order, because later checks depend on what earlier clicks left
 * behind.
 */
#include "src/connections/TfrmSAPConnection1.h"
#include "src/connections/TfrmSGL1.h"
#include "src/connections/TfrmSQLConnection1.h"
#include "src/gateway/CurlTransport.h"
#include "src/session/Session.h"
#include "tests/support/DemoSapConnection.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/SessionFixture.h"

#include "src/ui/TextTableView.h"
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::test;

namespace {

// One real gateway for the whole program, on this program's own address.
GatewayProcess &gatewayProcess()
{
    // Function-local statics are built and started on the first call only, and later calls return
    // the same gateway. The start result is still checked on every call, so a failed start fails
    // each test that uses the fixture and reports the gateway's error text.
    static GatewayProcess gateway(QStringLiteral("127.0.0.7"), true, 18087);
    static const bool started = gateway.start();
    EXPECT_TRUE(started) << gateway.errorText().toStdString();
    return gateway;
}

class GatewayRuns : public ::testing::Test
{
protected:
    GatewayRuns()
    {
        const GatewayAccount user = gateway.demoUser();
        session.setAccount(test::signedInAccount(gateway.host(), user.client, user.email, user.password));
        // Each log line is stored with its first 20 characters dropped, so expected strings begin
        // at the bracketed tag.
        QObject::connect(&session, &Session::logAppended,
                         [this](const QString &line) { logLines << line.mid(20); });
    }

    GatewayProcess &gateway = gatewayProcess();
    gateway::CurlTransport transport;
    ScriptedPrompter prompter;
    FixedClock clock;
    // The session holds the transport, prompter and clock, so it must be declared after them.
    // Members are built in declaration order, and moving it up would give it objects that are not
    // yet constructed.
    Session session{transport, prompter, clock};
    QStringList logLines;
};

TEST_F(GatewayRuns, SapLogonGivesATokenOnlyForTheRightPassword)
{
    // The demo connection must carry a password, or the later right-password half would prove
    // nothing.
    const repository::SapConnection right = test::demoSapConnection(gateway);
    ASSERT_FALSE(right.password.isEmpty());
    TfrmSAPConnection1 screen(session);
    screen.eFileName->setText(QStringLiteral("DEMO_SAP"));
    // Same connection with only the password changed, so a missing token can come only from the
    // wrong password.
    repository::SapConnection c = right;
    c.password = QStringLiteral("wrong-password");
    screen.setConnection(c);

    screen.bTestConClick();
    screen.tasks().waitForDone();
    EXPECT_TRUE(screen.lbToken->text().isEmpty());
    EXPECT_TRUE(session.sapToken().gvSAPToken.isEmpty());
    // The login line is logged even for an attempt that yields no token.
    EXPECT_EQ(logLines.first(), QStringLiteral("[SAP Connection] : Login to SAP"));

    // Only the password field is corrected; every other value stays as setConnection filled it.
    screen.eSAPPassword->setText(right.password);
    screen.bTestConClick();
    screen.tasks().waitForDone();
    const QString token = screen.lbToken->text();
    EXPECT_FALSE(token.isEmpty());
    EXPECT_EQ(session.sapToken().gvSAPToken, token);
    EXPECT_TRUE(prompter.messages.last().contains(QStringLiteral("Token : ") + token));
    // The token is shown on screen and in the prompter message, yet neither it nor the password
    // reaches the log.
    EXPECT_FALSE(logLines.join(QString()).contains(token));
    EXPECT_FALSE(logLines.join(QString()).contains(right.password));
}

TEST_F(GatewayRuns, StoredDemoSqlConnectionIsListedLoadedAndTested)
{
    TfrmSGL1 launcher(session);
    launcher.showConnections(QStringLiteral("SQL"));
    launcher.tasks().waitForDone();
    // Two rows are the header row plus the one stored SQL connection, whose name sits in column 1.
    ASSERT_EQ(launcher.StringGrid1->table().rowCount(), 2);
    EXPECT_EQ(launcher.StringGrid1->table().text(1, 1), QStringLiteral("DEMO_DB"));

    TfrmSQLConnection1 screen(session);
    screen.eFileName->setText(QStringLiteral("DEMO_DB"));
    screen.loadData(QStringLiteral("DEMO_DB"), true);
    screen.tasks().waitForDone();
    // No prompter message means the load raised no error.
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_FALSE(screen.mConString->toPlainText().isEmpty());
    EXPECT_EQ(screen.lbInfo->text(), QStringLiteral("Open"));

    screen.bTestConClick();
    screen.tasks().waitForDone();
    EXPECT_TRUE(logLines.last().startsWith(QStringLiteral("[SQL Connection] : Logon successful")))
        << logLines.last().toStdString();

    // A driver outside the gateway's allow-list is refused with the gateway's words.
    screen.mConString->setPlainText(QStringLiteral("Driver={Evil};Database=x"));
    // The last log line must not report success, and it must not be the bare tag either. That
    // means the gateway's refusal text is carried into the log.
    screen.bTestConClick();
    screen.tasks().waitForDone();
    EXPECT_FALSE(logLines.last().contains(QStringLiteral("Logon successful")));
    EXPECT_NE(logLines.last(), QStringLiteral("[SQL Connection] : "));
}

} // namespace
