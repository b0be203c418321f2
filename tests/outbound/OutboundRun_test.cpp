/*
 * Drives runOutbound end to end against a FakeTransport whose queued replies answer the run's
 * requests in order. A definition lists extract steps, load steps and mapping lines. The run
 * downloads each step's connection and source, logs on, runs the extract, then sends the extracted
 * rows to the mapped load step in batches of rowsPerRequest. The tests check the progress lines,
 * the RunSummary counts and the request bodies, plus how result sections and failure text are
 * parsed.
 */
#include "src/format/Encoders.h"
#include "src/outbound/OutboundRun.h"
#include "src/repository/AbapSourceDocument.h"
#include "src/repository/SapConnectionDocument.h"
#include "src/repository/SqlConnectionDocument.h"
#include "tests/support/FakeTransport.h"

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::outbound;

namespace {

// A fixed save stamp, so the prepared documents come out the same each run; the last two fields
// are left empty.
const repository::SaveStamp stamp{
    QStringLiteral("a@x.org"), QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7)), {}, {}};

// Builds a stored SQL source document for connection DB, with the statement encoded into its
// SOURCE section the same way the gateway body encodes it.
QByteArray sqlSourceDocument(const QString &statement)
{
    return repository::composeDocument(QStringLiteral("SQL-SOURCE"),
                                       {QStringLiteral("T"), QStringLiteral(";")},
                                       repository::writeAttributeLines({}, stamp),
                                       {{QStringLiteral("CONNECTION"), {QStringLiteral("DB"), QString()}},
                                        {QStringLiteral("SOURCE"), {format::encodeSixBit(statement, 0)}}})
        .toUtf8();
}

TEST(OutboundRun, ResultRowsAndFailures)
{
    // Only lines between [RESULT] and [END-RESULT] count. Cells are trimmed, blank lines are
    // dropped, a quoted '~' stays inside its cell, and a line without '~' becomes a one-cell row.
    EXPECT_EQ(resultRows(QStringLiteral("Done\r\n[RESULT]\r\n 1 ~A ~\r\n\r\n2~\"B~C\"~\r\n  \r\nlone\r\n"
                                        "[END-RESULT]\r\n")),
              (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("A")},
                                  {QStringLiteral("2"), QStringLiteral("B~C")},
                                  {QStringLiteral("lone")}}));
    // A reply fails only when it has no result section. An Error row inside a result section is
    // data, and an empty section is not a failure.
    const struct
    {
        const char *reply;
        bool fails;
    } cases[] = {
        {"", true},
        {"Error : the token is not valid", true},
        {"Syntax error\r\nLine = 12", true},
        {"Program ran", true}, // no result section at all
        {"[RESULT]\r\nError~in the data~\r\n[END-RESULT]", false},
        {"[RESULT]\r\n[END-RESULT]", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(extractFailure(QString::fromUtf8(c.reply)).isEmpty(), !c.fails) << c.reply;
}

// Mapping 3 names an extract step that is not in the definition, and the "~~" mapping is ignored.
// Z2 and UNUSED have no mapping at all.
TEST(OutboundRun, MappedStepsRunValuesAreBoundAndFailuresAreCountedWithoutStoppingTheRun)
{
    repository::OutboundDefinition d;
    d.source = {QStringLiteral("SAP1~Z1~"), QStringLiteral("SAP1~Z2~")};
    d.target = {QStringLiteral("DB~INS~"), QStringLiteral("DB~UNUSED~")};
    d.mapping = {QStringLiteral("\"SAP1~Z1~\"~\"DB~INS~\"~"), QStringLiteral("~~"),
                 QStringLiteral("\"SAP9~ZX~\"~\"DB~INS~\"~")};

    test::FakeTransport t;
    repository::SapConnection sap;
    sap.applicationServer = QStringLiteral("sap1");
    sap.systemNumber = QStringLiteral("00");
    sap.systemId = QStringLiteral("NPL");
    sap.client = QStringLiteral("001");
    sap.user = QStringLiteral("DEV");
    sap.password = QStringLiteral("pw");
    // The replies follow the run's order: connection document, logon token, ABAP source, extract
    // result, SQL connection, SQL source, then one reply per row batch.
    t.replyWith(repository::SapConnectionDocument::prepareFile({}, stamp, sap).toUtf8());
    t.replyWith("Logon successful~TOKEN1");
    repository::AbapSource source;
    source.source = QStringLiteral("REPORT z1.\r\nWRITE / 'x'.");
    t.replyWith(repository::AbapSourceDocument::prepareFile({}, stamp, source).toUtf8());
    // The second row holds statement-like text, so the request bodies can show that values never
    // reach the statement.
    t.replyWith("[RESULT]\r\n1~A~\r\n2~x'); drop table t; --~\r\n3~C~\r\n[END-RESULT]");
    t.replyWith(repository::SqlConnectionDocument::prepareFile(
                    {}, stamp, QStringLiteral("Driver={SQLite3};Database=d.db;"))
                    .toUtf8());
    t.replyWith(sqlSourceDocument(QStringLiteral("insert into t values (?, ?)")));
    t.replyWith("Success : 2 row(s) affected");
    t.replyWith("Error : row 1 of 1: UNIQUE constraint failed (no row of this request was written)");

    RunTarget target;
    target.repository = {QStringLiteral("http://gw:9900"), QStringLiteral("DEMO"), QStringLiteral("u@x.org"),
                         QStringLiteral("p")};
    target.sap = target.repository;
    target.sap.url = QStringLiteral("http://gw:9010");
    target.sql = target.repository;
    target.sql.url = QStringLiteral("http://gw:9020");
    // Three rows at two per request make two load requests; the first writes 2 rows and the second
    // fails.
    target.rowsPerRequest = 2;
    QStringList lines;
    const RunSummary summary = runOutbound(t, target, d, [&](const QString &line) { lines << line; });

    // 3 rows read, 2 written, and 2 errors: one for the unknown step in mapping 3 and one for the
    // failed second batch.
    EXPECT_EQ(summary, (RunSummary{3, 2, 2}));
    EXPECT_EQ(summaryLine(summary), QStringLiteral("Rows read: 3, rows written: 2, errors: 2"));
    EXPECT_EQ(
        lines,
        (QStringList{
            QStringLiteral("Mapping 3: error: its extract step SAP9 / ZX is not in this definition"),
            QStringLiteral("Extract 1/2 SAP1 / Z1: 3 rows read"),
            QStringLiteral("Extract 2/2 SAP1 / Z2: not mapped to a load step, skipped"),
            QStringLiteral("Load 1/2 DB / INS: error: Error : row 1 of 1: UNIQUE constraint failed (no row "
                           "of this request was written) (2 rows written before)"),
            QStringLiteral("Load 2/2 DB / UNUSED: no extract step mapped to it, skipped")}));

    // Eight requests in order: connection, logon, source, extract run, SQL connection, SQL source,
    // then the two batches.
    ASSERT_EQ(t.requests.size(), 8);
    EXPECT_TRUE(t.requests.at(0).body.contains("sap\\connection\r\nSAP1.sapc"));
    EXPECT_TRUE(
        t.requests.at(3).body.startsWith("qor_data/sap_abap_exe/DEMO\r\nTOKEN1\r\nZQOR_CORE\r\nRUN\r\n"));
    EXPECT_TRUE(t.requests.at(5).body.contains("sql\\source\r\nINS.sql"));
    // Two rows per request; the values travel beside the statement, never inside it.
    const QByteArray first = t.requests.at(6).body;
    EXPECT_TRUE(first.endsWith(
        (QStringLiteral("\r\n;\r\n") + gateway::parameterRowLine({QStringLiteral("1"), QStringLiteral("A")}) +
         QStringLiteral("\r\n") +
         gateway::parameterRowLine({QStringLiteral("2"), QStringLiteral("x'); drop table t; --")}))
            .toUtf8()))
        << first.toStdString();
    // The statement-like value is absent from the raw body because each value travels as Base64.
    EXPECT_FALSE(first.contains("drop table"));
    EXPECT_TRUE(t.requests.at(7).body.endsWith(
        gateway::parameterRowLine({QStringLiteral("3"), QStringLiteral("C")}).toUtf8()));
}

TEST(OutboundRun, AFailedExtractLeavesItsLoadStepWithNothingToWrite)
{
    repository::OutboundDefinition d;
    d.source = {QStringLiteral("SAP1~Z1~")};
    d.target = {QStringLiteral("DB~INS~")};
    d.mapping = {QStringLiteral("SAP1~Z1~~DB~INS~~")}; // the older unquoted form
    test::FakeTransport t;                             // every download comes back empty
    RunTarget target;
    target.repository = {QStringLiteral("http://gw:9900"), QStringLiteral("DEMO"), QStringLiteral("u@x.org"),
                         QStringLiteral("p")};
    QStringList lines;
    // Only the failed extract counts as an error; its load step is skipped rather than failed, and
    // nothing is read or written.
    EXPECT_EQ(runOutbound(t, target, d, [&](const QString &line) { lines << line; }), (RunSummary{0, 0, 1}));
    EXPECT_EQ(lines,
              (QStringList{
                  QStringLiteral("Extract 1/1 SAP1 / Z1: error: SAP connection \"SAP1\" not found (private)"),
                  QStringLiteral("Load 1/1 DB / INS: nothing extracted for it, skipped")}));

    // Nothing mapped at all is an error of the definition.
    d.mapping.clear();
    lines.clear();
    // A definition with no mapping counts exactly one error, reported as the first line.
    EXPECT_EQ(runOutbound(t, target, d, [&](const QString &line) { lines << line; }).errors, 1);
    EXPECT_EQ(lines.value(0), QStringLiteral("error: no mapping leads from an extract step to a load step"));
}

} // namespace
