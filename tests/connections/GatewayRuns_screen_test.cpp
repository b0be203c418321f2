#include "src/connections/TfrmSAPConnection1.h"
#include "src/connections/TfrmSGL1.h"
#include "src/connections/TfrmSQLConnection1.h"
#include "src/gateway/CurlTransport.h"
#include "src/session/Session.h"
#include "tests/support/FixedClock.h"
#include "tests/support/GatewayProcess.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/SessionFixture.h"

#include "src/ui/TextTableView.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::test;

namespace {

// One real gateway for the whole program, on this program's own address.
GatewayProcess &gatewayProcess()
{
    static GatewayProcess gateway(QStringLiteral("127.0.0.7"), true, 18087);
    static const bool started = gateway.start();
    EXPECT_TRUE(started) << gateway.errorText().toStdString();
    return gateway;
}

// The demo SAP system's logon values, from the line the gateway keeps for it.
QHash<QString, QString> demoSapLogon(const GatewayProcess &gateway)
{
    QHash<QString, QString> values;
    QFile file(QDir(gateway.dataDir()).filePath(QStringLiteral("sap/demo_logon.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return values;
    static const QRegularExpression line(QStringLiteral(
        "application server (\\S+), system number (\\S+), system ID (\\S+), client (\\S+), user (\\S+), "
        "password (\\S+)"));
    const QRegularExpressionMatch m = line.match(QString::fromUtf8(file.readAll()));
    if (!m.hasMatch())
        return values;
    const char *keys[] = {"application_server", "system_number", "system_id", "client", "user", "password"};
    for (int i = 0; i < 6; ++i)
        values.insert(QString::fromLatin1(keys[i]), m.captured(i + 1));
    return values;
}

class GatewayRuns : public ::testing::Test
{
protected:
    GatewayRuns()
    {
        const GatewayAccount user = gateway.demoUser();
        session.setAccount(test::signedInAccount(gateway.host(), user.client, user.email, user.password));
        QObject::connect(&session, &Session::logAppended,
                         [this](const QString &line) { logLines << line.mid(20); });
    }

    GatewayProcess &gateway = gatewayProcess();
    gateway::CurlTransport transport;
    ScriptedPrompter prompter;
    FixedClock clock;
    Session session{transport, prompter, clock};
    QStringList logLines;
};

TEST_F(GatewayRuns, SapLogonGivesATokenOnlyForTheRightPassword)
{
    const QHash<QString, QString> logon = demoSapLogon(gateway);
    ASSERT_FALSE(logon.value(QStringLiteral("password")).isEmpty());
    TfrmSAPConnection1 screen(session);
    screen.eFileName->setText(QStringLiteral("DEMO_SAP"));
    repository::SapConnection c;
    c.applicationServer = logon.value(QStringLiteral("application_server"));
    c.systemNumber = logon.value(QStringLiteral("system_number"));
    c.systemId = logon.value(QStringLiteral("system_id"));
    c.client = logon.value(QStringLiteral("client"));
    c.user = logon.value(QStringLiteral("user"));
    c.password = QStringLiteral("wrong-password");
    screen.setConnection(c);

    screen.bTestConClick();
    screen.tasks().waitForDone();
    EXPECT_TRUE(screen.lbToken->text().isEmpty());
    EXPECT_TRUE(session.sapToken().gvSAPToken.isEmpty());
    EXPECT_EQ(logLines.first(), QStringLiteral("[SAP Connection] : Login to SAP"));

    screen.eSAPPassword->setText(logon.value(QStringLiteral("password")));
    screen.bTestConClick();
    screen.tasks().waitForDone();
    const QString token = screen.lbToken->text();
    EXPECT_FALSE(token.isEmpty());
    EXPECT_EQ(session.sapToken().gvSAPToken, token);
    EXPECT_TRUE(prompter.messages.last().contains(QStringLiteral("Token : ") + token));
    EXPECT_FALSE(logLines.join(QString()).contains(token));
    EXPECT_FALSE(logLines.join(QString()).contains(logon.value(QStringLiteral("password"))));
}

TEST_F(GatewayRuns, StoredDemoSqlConnectionIsListedLoadedAndTested)
{
    TfrmSGL1 launcher(session);
    launcher.showConnections(QStringLiteral("SQL"));
    launcher.tasks().waitForDone();
    ASSERT_EQ(launcher.StringGrid1->table().rowCount(), 2);
    EXPECT_EQ(launcher.StringGrid1->table().text(1, 1), QStringLiteral("DEMO_DB"));

    TfrmSQLConnection1 screen(session);
    screen.eFileName->setText(QStringLiteral("DEMO_DB"));
    screen.loadData(QStringLiteral("DEMO_DB"), true);
    screen.tasks().waitForDone();
    EXPECT_TRUE(prompter.messages.isEmpty());
    EXPECT_FALSE(screen.mConString->toPlainText().isEmpty());
    EXPECT_EQ(screen.lbInfo->text(), QStringLiteral("Open"));

    screen.bTestConClick();
    screen.tasks().waitForDone();
    EXPECT_TRUE(logLines.last().startsWith(QStringLiteral("[SQL Connection] : Logon successful")))
        << logLines.last().toStdString();

    // A driver outside the gateway's allow-list is refused with the gateway's words.
    screen.mConString->setPlainText(QStringLiteral("Driver={Evil};Database=x"));
    screen.bTestConClick();
    screen.tasks().waitForDone();
    EXPECT_FALSE(logLines.last().contains(QStringLiteral("Logon successful")));
    EXPECT_NE(logLines.last(), QStringLiteral("[SQL Connection] : "));
}

} // namespace
