// Generated ABAP on the demo SAP system of a real kivo-gateway (127.0.0.151): every program kind
// and every fragment, for demo tables with a currency field, a key over several fields, a
// language field and fields in a namespace, passes the engine's check; the text-base and HTML reports of a
// QOR Report run and print the rows the selection asks for; kivo-cli generate fetches the fields live.
#include "src/abap/generator/CodeGenerator.h"
#include "src/abap/generator/GatewayFetch.h"
#include "src/format/Sections.h"
#include "src/gateway/CurlTransport.h"
#include "src/gateway/WebServicesQOR.h"
#include "tests/support/DemoSapConnection.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kivo;
using namespace kivo::generator;
using kivo::test::GatewayProcess;

// Name under which the demo logon is stored; the CLI test passes it as --connection.
const QString kConnection = QStringLiteral("DEMO_SAP");
const QString kCrLf = QStringLiteral("\r\n");

class GeneratedAbap : public ::testing::Test
{
protected:
    // Stores the demo logon as a connection, fetches a token, and downloads the structure program
    // and four libraries; every test uses these shared statics.
    static void SetUpTestSuite()
    {
        s_gateway = test::startSuiteGateway(QStringLiteral("127.0.0.151"), 18151);
        // The demo logon stored as the user's SAP connection, for kivo-cli.
        const QString stored = test::storeDemoSapConnection(*s_gateway, kConnection);
        // An empty reply means the connection was stored; any other text is shown as the failure.
        ASSERT_TRUE(stored.isEmpty()) << stored.toStdString();
        gateway::CurlTransport http;
        s_token = test::demoSapToken(*s_gateway, http);
        ASSERT_FALSE(s_token.isEmpty());
        const test::GatewayAccount user = s_gateway->demoUser();
        s_structureProgram = downloadStructureProgram(http, s_gateway->endpointFor(user));
        // Checking for [TABLENAME] makes a wrong download fail here rather than later in fields().
        ASSERT_TRUE(s_structureProgram.contains(QStringLiteral("[TABLENAME]")));
        s_libraries = downloadLibraries(
            http, s_gateway->endpointFor(user),
            {QStringLiteral("sap_lib_alv.src"), QStringLiteral("sap_lib_common.src"),
             QStringLiteral("sap_lib_ftp.src"), QStringLiteral("sap_lib_SelectOptionsGlobal01.src")});
        ASSERT_EQ(s_libraries.size(), 4);
    }
    static void TearDownTestSuite() { s_gateway.reset(); }
    void SetUp() override
    {
        // Skips each test when the suite gateway or the token is missing.
        if (!s_gateway || !s_gateway->isRunning() || s_token.isEmpty())
            GTEST_SKIP() << "the gateway did not start";
    }

    static gateway::Endpoint sap() { return test::demoSapEndpoint(*s_gateway); }
    QString exe(const QString &mode, const QStringList &lines)
    {
        // Sends the lines joined by CRLF, with the name arguments and the third argument left
        // empty, and returns the reply text.
        return gateway::sapAbapExe(m_http, sap(), s_token, QStringLiteral("ZQOR_CORE"), mode, {}, {}, {},
                                   lines.join(kCrLf))
            .text;
    }
    // The structure's fields as the screen loads them, from the structure program run on SAP.
    FieldTable fields(const QString &structure)
    {
        NullLogSink quiet;
        const StructureReply reply =
            runStructureProgram(m_http, quiet, QStringLiteral("test"), sap(), QStringLiteral("ZQOR_CORE"),
                                s_token, s_structureProgram, structure);
        // A failed run is only an EXPECT, so the caller still gets a table built from whatever
        // result lines came back.
        EXPECT_FALSE(reply.failed) << structure.toStdString();
        return FieldTable::fromResultLines(reply.resultLines);
    }
    // Field names in table order, leaving out the client field MANDT.
    static QStringList names(const FieldTable &table)
    {
        QStringList list;
        for (const StructureField &f : table.fields())
            if (f.name != u"MANDT")
                list << f.name;
        return list;
    }

    static inline std::unique_ptr<GatewayProcess> s_gateway;
    static inline QString s_token;
    static inline QString s_structureProgram;
    static inline LibraryTexts s_libraries;
    gateway::CurlTransport m_http;
};

// What the report page does with a QOR Report before it runs it: the posted values in place of
// the '[NAME]' placeholders, as ABAP literals.
QStringList fillPlaceholders(const QStringList &program, const QMap<QString, QString> &posted)
{
    // Matches a quoted placeholder such as '[S_VBELN-LOW]'. The name may hold letters, digits, '_'
    // and '/', with at most one '-' suffix; here it captures S_VBELN-LOW, which is replaced by the
    // posted value in quotes.
    static const QRegularExpression placeholder(
        QStringLiteral("'\\[([A-Za-z0-9_/]+(?:-[A-Za-z0-9_]+)?)\\]'"));
    QStringList filled;
    for (QString line : program) {
        QRegularExpressionMatch m;
        // Matches again from the start of the line after each replacement, so several placeholders
        // on one line are all filled. A name missing from posted becomes the empty literal ''.
        while ((m = placeholder.match(line)).hasMatch())
            line.replace(m.capturedStart(), m.capturedLength(), u'\'' + posted.value(m.captured(1)) + u'\'');
        filled << line;
    }
    return filled;
}

TEST_F(GeneratedAbap, EveryProgramAndFragmentPassesTheEngineCheck)
{
    // VBAK: a currency field with its reference; VBAP: a key over three fields; MAKT: SPRAS.
    for (const QString &structure :
         {QStringLiteral("VBAK"), QStringLiteral("VBAP"), QStringLiteral("MAKT")}) {
        const FieldTable table = fields(structure);
        const QStringList all = names(table);
        ASSERT_GE(all.size(), 3) << structure.toStdString();
        // The first three field names plus the last one are the select options; every name is also
        // an output field.
        const QStringList selectOptions = all.mid(0, 3) << all.last();
        for (const QString &type :
             {QStringLiteral("SAP Report"), QStringLiteral("QOR Report"), QStringLiteral("Outbound")}) {
            const GeneratorInput input{structure, type, table, selectOptions, all};
            // Every program kind offered for the type is generated, and each must pass CHECK
            // without 'Error'.
            for (const ProgramButton &button : offeredPrograms(type)) {
                const GeneratedCode code = generateProgram(button.kind, input, s_libraries);
                ASSERT_TRUE(code.ok()) << code.message.toStdString();
                const QString reply = exe(QStringLiteral("CHECK"), code.lines);
                EXPECT_FALSE(reply.contains(QStringLiteral("Error")))
                    << structure.toStdString() << " " << type.toStdString() << " "
                    << button.caption.toStdString() << ": " << reply.toStdString();
            }
        }

        // Each fragment in the smallest program around it that declares what it uses.
        const GeneratorInput input{structure, QStringLiteral("QOR Report"), table, selectOptions, all};
        const auto piece = [&](Fragment f) { return generateFragment(f, input).lines; };
        // TABLES declares the structure. The SELECT INTO and QOR Selection fragments also get the
        // selection screen, P_MAXR and START-OF-SELECTION, so that what they reference is
        // declared.
        const QStringList head = {QStringLiteral("REPORT ZQOR_FRAGMENT."),
                                  QStringLiteral("TABLES : ") + structure + u'.'};
        const QStringList maxRows = {QStringLiteral("PARAMETERS P_MAXR TYPE N LENGTH 10 DEFAULT 50.")};
        const QStringList start = {QStringLiteral("START-OF-SELECTION.")};
        const struct
        {
            const char *what;
            QStringList program;
        } fragments[] = {
            {"TYPES", head + piece(Fragment::Types)},
            {"TYPES with CHBOX", head + piece(Fragment::TypesWithCheckBox)},
            {"ITAB OCCURS", head + piece(Fragment::ItabOccurs)},
            {"SELECTION SCREEN", head + piece(Fragment::SelectionScreen)},
            {"SELECT INTO", head + piece(Fragment::Types) + piece(Fragment::SelectionScreen) + maxRows +
                                start + piece(Fragment::SelectInto)},
            {"QOR Selection",
             head + piece(Fragment::SelectionScreen) + maxRows + start + piece(Fragment::QorSelection)},
        };
        for (const auto &f : fragments) {
            const QString reply = exe(QStringLiteral("CHECK"), f.program);
            EXPECT_FALSE(reply.contains(QStringLiteral("Error")))
                << structure.toStdString() << " " << f.what << ": " << reply.toStdString();
        }
    }
}

TEST_F(GeneratedAbap, QorTextBaseAndHtmlReportsRunAndPrintTheSelectedRows)
{
    const struct
    {
        QString structure;
        QString selectOption, value; // posted on the report page
        QString rowKey;              // a field that tells the selected rows apart
        QStringList outputs;
    } cases[] = {
        {QStringLiteral("VBAP"),
         QStringLiteral("VBELN"),
         QStringLiteral("0010000007"),
         QStringLiteral("MATNR"),
         {QStringLiteral("VBELN"), QStringLiteral("POSNR"), QStringLiteral("MATNR"), QStringLiteral("NETWR"),
          QStringLiteral("WAERK")}},
        // The namespaced fields are no select options: the currency selects.
        {QStringLiteral("ZKIVO_SALES"),
         QStringLiteral("WAERS"),
         QStringLiteral("CHF"),
         QStringLiteral("/BIC/ZDOC"),
         {QStringLiteral("/BIC/ZDOC"), QStringLiteral("/BIC/ZREGION"), QStringLiteral("/BIC/ZAMOUNT"),
          QStringLiteral("WAERS")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.structure.toStdString());
        // The selected rows' keys, as the engine reads them.
        const QStringList expected = format::splitLines(format::readSectionText(
            QStringLiteral("RESULT"),
            exe(QStringLiteral("RUN"),
                {QStringLiteral("REPORT ZQOR_EXPECTED."), QStringLiteral("DATA LS TYPE %1.").arg(c.structure),
                 QStringLiteral("SELECT * FROM %1 INTO LS WHERE %2 = '%3'.")
                     .arg(c.structure, c.selectOption, c.value),
                 QStringLiteral("  WRITE / LS-%1.").arg(c.rowKey), QStringLiteral("ENDSELECT.")})));
        ASSERT_FALSE(expected.isEmpty());
        // Fewer than 50 rows, so the limit P_MAXR = 50 posted below cuts none of them off.
        ASSERT_LT(expected.size(), 50) << "all selected rows fit under the default row limit";

        const GeneratorInput input{
            c.structure, QStringLiteral("QOR Report"), fields(c.structure), {c.selectOption}, c.outputs};
        // Posted names are S_ followed by the first six characters of the select option, then
        // -LOW: VBELN gives S_VBELN-LOW and WAERS gives S_WAERS-LOW.
        const QMap<QString, QString> posted = {
            {QStringLiteral("S_") + c.selectOption.left(6) + QStringLiteral("-LOW"), c.value},
            {QStringLiteral("P_MAXR"), QStringLiteral("50")}};
        // Both kinds run with the same filled placeholders; only the HTML output must also hold a
        // <table>.
        for (const ProgramKind kind : {ProgramKind::DisplayOutput, ProgramKind::Html}) {
            const GeneratedCode code = generateProgram(kind, input, s_libraries);
            ASSERT_TRUE(code.ok()) << code.message.toStdString();
            const QString reply = exe(QStringLiteral("RUN"), fillPlaceholders(code.lines, posted));
            ASSERT_FALSE(reply.contains(QStringLiteral("Error"))) << reply.toStdString();
            const QString output = format::readSectionText(QStringLiteral("RESULT"), reply);
            // The selected value must occur in the output exactly as many times as the reference
            // report has rows.
            EXPECT_EQ(output.count(c.value), expected.size()) << output.toStdString();
            // Each reference key is trimmed, because WRITE pads its output.
            for (const QString &key : expected)
                EXPECT_TRUE(output.contains(key.trimmed())) << key.toStdString() << "\n"
                                                            << output.toStdString();
            if (kind == ProgramKind::Html) {
                EXPECT_TRUE(output.contains(QStringLiteral("<table"))) << output.toStdString();
            }
        }
    }
}

TEST_F(GeneratedAbap, CliGenerateFetchesTheFieldsLive)
{
    // Runs kivo-cli with the demo password in KIVO_PASSWORD, waits up to 60 seconds, and returns
    // the exit code, stdout and stderr.
    const auto run = [](const QStringList &arguments) {
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KIVO_PASSWORD"), s_gateway->demoUser().password);
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(KIVO_CLI_BIN), arguments);
        cli.waitForFinished(60000);
        return std::tuple{cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
                          QString::fromUtf8(cli.readAllStandardError())};
    };
    // Account arguments appended to both command lines.
    const QStringList account = {QStringLiteral("--gateway"), s_gateway->host(),
                                 QStringLiteral("--client"),  s_gateway->demoUser().client,
                                 QStringLiteral("--email"),   s_gateway->demoUser().email};
    // The lower-case structure name vbak is accepted; the output must begin with the report header
    // and contain the ALV form fetched from the gateway.
    const auto [code, out, err] =
        run(QStringList{QStringLiteral("generate"), QStringLiteral("alv-grid"), QStringLiteral("--structure"),
                        QStringLiteral("vbak"), QStringLiteral("--type"), QStringLiteral("SAP Report"),
                        QStringLiteral("--connection"), kConnection, QStringLiteral("--output-fields"),
                        QStringLiteral("VBELN,NETWR,WAERK")} +
            account);
    EXPECT_EQ(code, 0) << err.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("REPORT ALV_VBAK LINE-SIZE 256.\r\n")))
        << out.left(200).toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("FORM FM_ALV_SHOW"))) << "the ALV library from the gateway";
    EXPECT_FALSE(err.contains(QStringLiteral("Token"))) << "no token on stderr: " << err.toStdString();

    // An unknown connection name exits with 1, prints nothing on stdout, and names the connection
    // on stderr.
    const auto [failed, nothing, why] =
        run(QStringList{QStringLiteral("generate"), QStringLiteral("types"), QStringLiteral("--structure"),
                        QStringLiteral("VBAK"), QStringLiteral("--type"), QStringLiteral("SAP Report"),
                        QStringLiteral("--connection"), QStringLiteral("NOPE"),
                        QStringLiteral("--output-fields"), QStringLiteral("VBELN")} +
            account);
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(nothing.isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("no SAP token for the connection NOPE"))) << why.toStdString();
}

} // namespace
