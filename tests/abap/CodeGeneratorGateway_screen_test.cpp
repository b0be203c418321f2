// The code generator against a real kivo-gateway (127.0.0.150): the core program from the
// public location, Get Fields on the demo SAP system's engine, and a generated program that
// the engine's check accepts.
#include "src/abap/generator/FieldTable.h"
#include "src/abap/generator/TfrmSAPCode_Generator1.h"
#include "src/gateway/CurlTransport.h"
#include "src/gateway/UtilitiesQOR_Client.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/session/Session.h"
#include "src/ui/TextTableView.h"
#include "tests/support/DemoSapConnection.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ScriptedPrompter.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace kivo;
using generator::FieldColumn::Check;
using generator::FieldColumn::Field;
using kivo::test::GatewayProcess;

namespace {

// Starts one gateway process for the whole suite and gives every test a fresh session: the demo
// user's account, the public reader as publisher, and a logon token taken before the test body
// runs.
class CodeGeneratorGateway : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The returned process may be null or may have failed to start; SetUp checks both and
        // skips every test rather than failing it.
        s_gateway = test::startSuiteGateway(QStringLiteral("127.0.0.150"), 18150);
    }
    static void TearDownTestSuite() { s_gateway.reset(); }

    void SetUp() override
    {
        if (!s_gateway || !s_gateway->isRunning())
            GTEST_SKIP() << "the gateway did not start";
        session.setAccount(test::demoUserAccount(*s_gateway));
        // The defaults file's QOR-ADMIN account reads the public location.
        DefaultsValues defaults;
        defaults.gvPublisherUser = s_gateway->publicReader().email;
        defaults.gvPublisherPassword = s_gateway->publicReader().password;
        session.setDefaults(defaults);
        // ASSERT stops the test here when the logon gave no token; the EXPECT inside sapToken has
        // already printed the gateway's reply text.
        token = sapToken();
        ASSERT_FALSE(token.isEmpty());
    }

    // A token for the demo SAP system, with the logon the gateway printed at start.
    QString sapToken()
    {
        const gateway::GatewayResult reply =
            gateway::sapLogon(transport, session.sapEndpoint(), s_gateway->demoSapLogon());
        // EXPECT rather than ASSERT because GoogleTest's fatal assertions only work in functions
        // returning void; an empty token is still returned and SetUp stops on it.
        const QString found = gateway::readSapTokenReply(reply).token;
        EXPECT_FALSE(found.isEmpty()) << reply.text.toStdString();
        return found;
    }

    static inline std::unique_ptr<GatewayProcess> s_gateway;
    gateway::CurlTransport transport;
    test::ScriptedPrompter prompter;
    test::FixedClock clock;
    // Declared after transport, prompter and clock: members are built in declaration order, so the
    // references the session takes already point at constructed objects.
    Session session{transport, prompter, clock};
    QString token;
};

TEST_F(CodeGeneratorGateway, GetFieldsFromTheDemoSystemAndTheGeneratedProgramPassesTheCheck)
{
    TfrmSAPCode_Generator1 screen(session);
    screen.gvType = QStringLiteral("SAP Report");
    screen.gvSAPGateway = session.account().gvSAPURL;
    screen.gvToken = token;
    screen.FormShow();
    // FormShow starts the core program downloads in the background; waiting for them is needed
    // before checking that the structure template, with its [TABLENAME] placeholder, arrived.
    screen.tasks().waitForDone();
    ASSERT_TRUE(screen.gvSourceGet_Structure.contains(QStringLiteral("[TABLENAME]")));

    screen.eStructureName->setText(QStringLiteral("VBAP"));
    screen.bGetFieldsClick();
    screen.tasks().waitForDone();
    const TextTable &grid = screen.StringGrid1->table();
    ASSERT_GT(grid.rowCount(), 4) << prompter.messages.join(u'\n').toStdString();
    QStringList ticked;
    // Row 0 is the header row, so the scan starts at 1.
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (grid.isChecked(r, Check))
            ticked << grid.text(r, Field);
        if (grid.text(r, Field) == u"MANDT") {
            EXPECT_FALSE(grid.isCheckEnabled(r, Check));
        }
    }
    // After Get Fields only VBELN and POSNR are ticked, in grid order, while MANDT's box is
    // present but disabled.
    EXPECT_EQ(ticked, (QStringList{QStringLiteral("VBELN"), QStringLiteral("POSNR")}));

    screen.bSelectAllClick();
    // Button1Click fills the output fields from the ticked rows, all of them after Select All, so
    // the ALV program gets every field of VBAP.
    screen.Button1Click();
    screen.mSelectOptions->setPlainText(QStringLiteral("VBELN\nMATNR"));
    screen.bFSAPALVClick();
    screen.tasks().waitForDone();
    ASSERT_GT(screen.giReturn.size(), 50) << prompter.messages.join(u'\n').toStdString();
    EXPECT_TRUE(screen.giReturn.join(u'\n').contains(QStringLiteral("FORM FM_ALV_SHOW")))
        << "the ALV library comes from the gateway";

    // The generated lines are joined with CRLF and sent to ZQOR_CORE with CHECK; the test passes
    // when the reply never mentions Error.
    const QString check =
        gateway::sapAbapExe(transport, session.sapEndpoint(), token, QStringLiteral("ZQOR_CORE"),
                            QStringLiteral("CHECK"), {}, {}, {}, screen.giReturn.join(QStringLiteral("\r\n")))
            .text;
    EXPECT_FALSE(check.contains(QStringLiteral("Error"))) << check.toStdString();
}

} // namespace
