/*
 * Drives the SQL source window TfrmSQLSource1 against a scripted transport: each test queues the
 * gateway's answers with replyWith in the order the window will ask, clicks a button or presses a
 * key, waits on tasks() or repositoryRequests() and then checks widgets, request bodies, log lines
 * and the prompter's messages and questions. load fetches a stored statement as a download, and
 * run answers a Test Run's two requests, the connection object and the statement's result, which
 * resultReply builds with a chosen number of records. Grid rows count as in the result section:
 * five header lines, then record n on row n + 4, one less in the model.
 */
#include "src/format/Encoders.h"
#include "src/repository/SqlConnectionDocument.h"
#include "src/repository/SqlSourceDocument.h"
#include "src/session/BackgroundTasks.h"
#include "src/sql/ResultGrid.h"
#include "src/sql/TfrmSQLSource1.h"
#include "src/ui/CodeEditor.h"
#include "tests/connections/ScreenFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace kivo;
using namespace kivo::test;

namespace {

// Line breaks and indentation are part of the text that loading must show unchanged.
const QString statement = QStringLiteral("select matnr, maktx\r\n  from materials\r\n where mtart = 'FERT'");
const QString connectionString = QStringLiteral("Driver=SQLite3;Database=demo.db;");

QByteArray resultReply(int records, const QByteArray &after = {})
{
    QByteArray body =
        "Success : " + QByteArray::number(records) +
        " record(s)\r\n[RESULT]\r\nMATNR;MAKTX;\r\nX;;\r\nMaterial;Text;\r\nVARCHAR;VARCHAR;\r\n18;40;\r\n";
    for (int i = 1; i <= records; ++i)
        body += "M-" + QByteArray::number(i) + ";Pump " + QByteArray::number(i) + ";\r\n";
    return body + "[END-RESULT]\r\n" + after;
}

class SqlSourceScreen : public ScreenFixture
{
protected:
    SqlSourceScreen()
    {
        screen = std::make_unique<TfrmSQLSource1>(session);
        // Repository pickers go to the fixture's scripted dialogs, so a test can answer the
        // connection picker.
        screen->setRepositoryDialogs(&dialogs);
        screen->resize(1000, 700);
        screen->show();
    }

    QString document(const QString &creator, const repository::SqlSource &content, bool protect = false,
                     const QString &objectPassword = {}) const
    {
        return repository::SqlSourceDocument::prepareFile(attributes(protect, objectPassword),
                                                          stampBy(creator), content);
    }
    // Blank lines and spaces around the statement show whether the editor trims while giSource
    // keeps the padding.
    static repository::SqlSource sample()
    {
        repository::SqlSource c;
        c.tableName = QStringLiteral("materials");
        c.separator = QStringLiteral(";");
        c.connectionName = QStringLiteral("DEMO_DB");
        c.statement = QStringLiteral("\r\n\r\n  ") + statement + QStringLiteral("\r\n\r\n");
        return c;
    }
    void load(const QString &creator, const repository::SqlSource &content = sample(), bool protect = false,
              const QString &objectPassword = {})
    {
        transport.replyWith(document(creator, content, protect, objectPassword).toUtf8());
        screen->eFileName->setText(QStringLiteral("MATERIALS"));
        // Empty content makes the window download MATERIALS.sql, which the queued document
        // answers.
        screen->loadData(QStringLiteral("MATERIALS"), QString(), true, false);
        screen->repositoryRequests().waitForDone();
    }
    // Test Run with the connection object and the gateway's reply scripted.
    void run(const QByteArray &reply)
    {
        // The connection object is asked for first and the statement's result second, so the
        // replies are queued in that order.
        transport.replyWith(
            repository::SqlConnectionDocument::prepareFile(attributes(), stampBy(kMe), connectionString)
                .toUtf8());
        transport.replyWith(reply);
        screen->bTestRunClick();
        screen->tasks().waitForDone();
    }
    QString requestBody(int index) const { return QString::fromUtf8(transport.requests.at(index).body); }

    std::unique_ptr<TfrmSQLSource1> screen;
};

TEST_F(SqlSourceScreen, LoadShowsTheStatementTrimmedWithItsFields)
{
    load(kMe);
    EXPECT_EQ(screen->mEditor->sourceText(), statement);
    // giSource keeps the stored text with its padding while the editor shows it trimmed.
    EXPECT_EQ(screen->giSource, sample().statement);
    EXPECT_EQ(screen->eTablename->text(), QStringLiteral("materials"));
    EXPECT_EQ(screen->eSeparator->text(), QStringLiteral(";"));
    EXPECT_EQ(screen->eConnection->text(), QStringLiteral("DEMO_DB"));
    EXPECT_EQ(screen->lbInfo->text(), QStringLiteral("Open"));
    EXPECT_TRUE(screen->bTestRun->isEnabled());
    EXPECT_FALSE(screen->mEditor->isReadOnly());
    // A download names the command with the user folder, then the folder and the file, each ending
    // in CRLF.
    EXPECT_EQ(requestBody(0), QStringLiteral("qor_data/qor_file_download-private/DEMO\r\nsql\\source\r\n"
                                             "MATERIALS.sql\r\n"));
}

// Reload and Save wait for the gateway off the window's thread: the window's controls are
// disabled behind a Cancel meanwhile, and the messages and log lines keep their order.
TEST_F(SqlSourceScreen, ReloadAndSaveRunOffTheWindowThread)
{
    transport.replyWith(document(kMe, sample()).toUtf8());
    screen->eFileName->setText(QStringLiteral("MATERIALS"));
    screen->bReloadClick();
    // Right after the click the request is still waiting, so Save and the pages are disabled and
    // Cancel shows.
    EXPECT_FALSE(screen->bSave->isEnabled());
    EXPECT_FALSE(screen->PageControl1->isEnabled());
    const auto *cancel = screen->findChild<QPushButton *>(QStringLiteral("bCancelRequest"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isVisible());
    screen->repositoryRequests().waitForDone();
    EXPECT_EQ(screen->mEditor->sourceText(), statement);
    EXPECT_TRUE(screen->PageControl1->isEnabled());
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_EQ(screen->tabCaption(), QStringLiteral("SQL Source : MATERIALS"));

    transport.requests.clear();
    logLines.clear();
    screen->mEditor->setSourceText(QStringLiteral("select * from kna1"));
    // Save asks three times: whether the file exists, the upload, and a read-back download.
    transport.replyWith("File exist~MATERIALS.sql~" + kMe.toUtf8() + "~"); // check
    transport.replyWith("succeed");                                        // upload
    transport.replyWith(document(kMe, sample()).toUtf8());                 // read back
    screen->bSaveClick();
    screen->repositoryRequests().waitForDone();
    ASSERT_EQ(transport.requests.size(), 3);
    EXPECT_TRUE(requestBody(1).contains(QStringLiteral("[SQL-SOURCE]")));
    EXPECT_EQ(logLines, (QStringList{QStringLiteral("[FILE - Check] : File exist"),
                                     QStringLiteral("[FILE - Upload] : succeed")}));
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("succeed")});
    EXPECT_EQ(prompter.questions.size(), 1);
    // The read-back document holds a different statement, yet the edited text stays in the editor.
    EXPECT_EQ(screen->mEditor->sourceText(), QStringLiteral("select * from kna1")); // kept
}

TEST_F(SqlSourceScreen, TheTableNameFollowsTheStatementAndFillsAnEmptyOneOnSave)
{
    screen->mEditor->setFocus();
    QTest::keyClicks(screen->mEditor, QStringLiteral("select * from mara"));
    // The table name follows each keystroke to the last FROM name found.
    EXPECT_EQ(screen->eTablename->text(), QStringLiteral("mara"));
    // The clause deleted in one go (key by key, "m" would be the last name found).
    screen->mEditor->setSelection(0, 8, 0, 18);
    QTest::keyClick(screen->mEditor, Qt::Key_Delete);
    EXPECT_EQ(screen->mEditor->sourceText(), QStringLiteral("select *"));
    EXPECT_EQ(screen->eTablename->text(), QStringLiteral("mara")); // the last name found stays
    // The cursor sits after the eight characters left, shown as column 9.
    EXPECT_EQ(screen->StatusPanel0->text(), QStringLiteral("Line:   1   Col:   9"));

    screen->eTablename->clear();
    screen->mEditor->setSourceText(QStringLiteral("SELECT * FROM kna1 WHERE land1 = 'DE'"));
    // prepareFile fills the empty table name from the FROM clause whatever the keyword's case, and
    // writes it back to the field as well.
    const auto loaded = repository::SqlSourceDocument::loadData(screen->prepareFile(), false);
    EXPECT_EQ(loaded.content->tableName, QStringLiteral("kna1"));
    EXPECT_EQ(screen->eTablename->text(), QStringLiteral("kna1"));
}

TEST_F(SqlSourceScreen, AStatementTheCodePageCannotKeepIsNotSaved)
{
    screen->eFileName->setText(QStringLiteral("EMOJI"));
    screen->mEditor->setSourceText(QStringLiteral("select * from t where name = 'Nut 🔩'"));
    // The emoji cannot be written in the code page, so Save stops with one error before any
    // request.
    screen->bSaveClick();
    EXPECT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(transport.requests.isEmpty());
}

TEST_F(SqlSourceScreen, AProtectedStatementIsHiddenUntilViewedAndStaysReadOnly)
{
    // Created by another user with an object password, so a notice naming the creator's address
    // stands in for the statement.
    load(kOther, sample(), true, QStringLiteral("objpw"));
    EXPECT_EQ(screen->mEditor->sourceText(),
              QStringLiteral("*---------------------------------------------------------------------\r\n"
                             "-- Hidden SQL Statement.\r\n"
                             "-- Please contact 'other@example.com' \r\n"
                             "-- Then press 'View' button for display SQL Statement.\r\n"
                             "*---------------------------------------------------------------------"));
    EXPECT_TRUE(screen->mEditor->isReadOnly());
    for (QWidget *w : {static_cast<QWidget *>(screen->bTestRun), static_cast<QWidget *>(screen->bSaveToLocal),
                       static_cast<QWidget *>(screen->bLoadFromLocal), static_cast<QWidget *>(screen->bSave)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    // The object password shows the stored statement untrimmed but read-only: Test Run comes back,
    // Save stays off, and the view is logged.
    screen->bPasswordClick();
    screen->ePassword2->setText(QStringLiteral("objpw"));
    screen->bOkClick();
    EXPECT_EQ(screen->mEditor->sourceText(), sample().statement); // untrimmed
    EXPECT_TRUE(screen->mEditor->isReadOnly());
    EXPECT_TRUE(screen->bTestRun->isEnabled());
    EXPECT_FALSE(screen->bSave->isEnabled());
    EXPECT_EQ(logLines.last(),
              QStringLiteral("[SQL Source] : MATERIALS (private) - View Locked SQL Statement"));
}

TEST_F(SqlSourceScreen, CommentAndUncommentChangeTheSelectedLines)
{
    screen->mEditor->setSourceText(QStringLiteral("*a\r\n\"b\r\n c\r\nxd\r\n"));
    screen->mEditor->selectAll();
    // Ctrl+. strips one leading '*', '"' or space from each selected line and leaves "xd" as it
    // is.
    QTest::keyClick(screen->mEditor, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(screen->mEditor->sourceText(), QStringLiteral("a\r\nb\r\nc\r\nxd\r\n"));
    screen->mEditor->setSelection(0, 0, 2, 0);
    QTest::keyClick(screen->mEditor, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(screen->mEditor->sourceText(), QStringLiteral("\"a\r\n\"b\r\nc\r\nxd\r\n"));
}

TEST_F(SqlSourceScreen, FindGoesOnAfterAHitAndSaysSoAtTheEnd)
{
    screen->mEditor->setSourceText(QStringLiteral("select a from t union select b from u"));
    // Matching ignores case, and each call goes on from the last hit.
    screen->FindDialog1Find(QStringLiteral("SELECT"));
    EXPECT_EQ(screen->mEditor->selectedText(), QStringLiteral("select"));
    screen->FindDialog1Find(QStringLiteral("SELECT"));
    // The second "select" starts at zero-based offset 22, and FSelPos reads 23.
    EXPECT_EQ(screen->FSelPos, 23);
    // The third call finds no further hit and says so; an unknown text gets its own message.
    screen->FindDialog1Find(QStringLiteral("SELECT"));
    screen->FindDialog1Find(QStringLiteral("nothing"));
    EXPECT_EQ(prompter.errors,
              (QStringList{QStringLiteral("There are no further occurences of \"SELECT\" in Memo1."),
                           QStringLiteral("Could not find \"nothing\" in Text.")}));
}

TEST_F(SqlSourceScreen, TestRunFetchesTheConnectionRunsTheStatementAndFillsTheGrid)
{
    load(kMe);
    transport.requests.clear();
    logLines.clear();
    run(resultReply(3));

    ASSERT_EQ(transport.requests.size(), 2);
    // The connection object named in the source is downloaded from sql\connection first.
    EXPECT_EQ(requestBody(0), QStringLiteral("qor_data/qor_file_download-private/DEMO\r\nsql\\connection\r\n"
                                             "DEMO_DB.odbc\r\n"));
    const QStringList sent = requestBody(1).split(QStringLiteral("\r\n"));
    EXPECT_EQ(transport.requests.at(1).url, QStringLiteral("http://gateway.test:9020"));
    EXPECT_EQ(sent.at(0), QStringLiteral("qor_data/sql_exe/DEMO"));
    // The connection string and the trimmed statement go out six-bit encoded, then the separator
    // in clear.
    EXPECT_EQ(format::decodeSixBit(sent.at(1), 1).trimmed(), connectionString.trimmed());
    EXPECT_EQ(format::decodeSixBit(sent.at(2), 0), statement);
    EXPECT_EQ(sent.at(3), QStringLiteral(";"));
    EXPECT_EQ(screen->gvConString.trimmed(), connectionString.trimmed());

    EXPECT_EQ(logLines, (QStringList{QStringLiteral("[SQL Source] : RUN SQL"),
                                     QStringLiteral("[SQL Source] : Success : 3 record(s)"),
                                     QStringLiteral("[SQL Source] : Loading data"),
                                     QStringLiteral("[SQL Source] : Finished")}));
    EXPECT_TRUE(
        screen->mOutput->sourceText().startsWith(QStringLiteral("Success : 3 record(s)\r\n[RESULT]")));
    EXPECT_EQ(screen->PageControl1->currentWidget(), screen->pcOutput);
    EXPECT_EQ(screen->pcOutput->currentIndex(), 1);
    const QAbstractItemModel *grid = screen->StringGrid1->model();
    // Eight grid lines, five header lines and three records, less row 0 as the header, make seven
    // rows; column 0 plus two fields make three.
    EXPECT_EQ(grid->rowCount(), 7);
    EXPECT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->headerData(2, Qt::Horizontal).toString(), QStringLiteral("MAKTX"));
    // Model row 6 is grid row 7, record 3.
    EXPECT_EQ(grid->index(6, 2).data().toString(), QStringLiteral("Pump 3"));
    // Column widths from the size line: (18 + 1) and (40 + 1) characters of "A".
    EXPECT_EQ(screen->StringGrid1->columnWidth(0), 85);
    EXPECT_GT(screen->StringGrid1->columnWidth(2), screen->StringGrid1->columnWidth(1));
    EXPECT_TRUE(screen->StatusPanel1->text().startsWith(QStringLiteral("3 record(s) in ")));
    EXPECT_TRUE(screen->lbCut->isHidden());
    EXPECT_FALSE(screen->isRunning());
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(SqlSourceScreen, ACutResultTellsTheUserTheGridIsPartial)
{
    load(kMe);
    // The cut section behind the result fills the label and ends the status panel text.
    run(resultReply(2, "[RESULT-CUT]\r\nROWS~2~\r\n[END-RESULT-CUT]\r\n"));
    EXPECT_FALSE(screen->lbCut->isHidden());
    EXPECT_EQ(screen->lbCut->text(), QStringLiteral("Partial result: the gateway stops at 2 records."));
    EXPECT_TRUE(screen->StatusPanel1->text().endsWith(
        QStringLiteral("Partial result: the gateway stops at 2 records.")));
}

TEST_F(SqlSourceScreen, AFailingStatementShowsTheDatabaseMessageAndKeepsTheGrid)
{
    load(kMe);
    // A good run first, so there is a grid the failing run must leave alone: six rows, two records
    // plus the header lines less row 0.
    run(resultReply(2));
    logLines.clear();
    run("Error : [42P01] ERROR: relation \"nope\" does not exist;");
    EXPECT_EQ(screen->mOutput->sourceText(),
              QStringLiteral("Error : [42P01] ERROR: relation \"nope\" does not exist;"));
    EXPECT_EQ(screen->pcOutput->currentIndex(), 0);
    EXPECT_EQ(screen->StringGrid1->model()->rowCount(), 6); // the earlier result stays
    EXPECT_EQ(logLines.at(1),
              QStringLiteral("[SQL Source] : Error : [42P01] ERROR: relation \"nope\" does not exist;"));
    EXPECT_EQ(logLines.last(), QStringLiteral("[SQL Source] : Finished"));
}

TEST_F(SqlSourceScreen, WithoutAConnectionNothingIsSent)
{
    load(kMe, [] {
        repository::SqlSource c = sample();
        c.connectionName.clear();
        return c;
    }());
    transport.requests.clear();
    logLines.clear();
    dialogs.browseAnswers.enqueue({}); // the picker is cancelled
    screen->bTestRunClick();
    screen->tasks().waitForDone();
    // With no connection name the picker opens once on sql\connection; cancelling it sends nothing
    // and leaves only RUN SQL in the log.
    ASSERT_EQ(dialogs.browseCalls.size(), 1);
    EXPECT_EQ(dialogs.browseCalls.at(0).folder, QStringLiteral("sql\\connection"));
    EXPECT_TRUE(transport.requests.isEmpty());
    EXPECT_EQ(logLines, QStringList{QStringLiteral("[SQL Source] : RUN SQL")});
    EXPECT_EQ(prompter.errors, QStringList{QStringLiteral("Connection string not found !!")});
    EXPECT_TRUE(screen->mOutput->sourceText().isEmpty());
    EXPECT_TRUE(screen->bTestRun->isEnabled());
}

TEST_F(SqlSourceScreen, F8InTheTableNameRunsAndCancelStopsWaiting)
{
    screen->loadData(QStringLiteral("MATERIALS"), document(kMe, sample()), true, true);
    // The held reply keeps the connection look-up waiting, and waitUntilHeld makes sure that
    // request is in flight before the checks.
    transport.hold(); // the gateway says nothing for now
    QTest::keyClick(screen->eTablename, Qt::Key_F8);
    transport.waitUntilHeld();
    EXPECT_TRUE(screen->isRunning());
    EXPECT_FALSE(screen->bCancelRun->isHidden());
    EXPECT_EQ(screen->lbRunning->text(), QStringLiteral("Running…"));
    EXPECT_FALSE(screen->bTestRun->isEnabled());
    // The window goes on answering while the gateway says nothing.
    QApplication::processEvents();
    // Cancel frees the window at once, before the held request has ended.
    QTest::mouseClick(screen->bCancelRun, Qt::LeftButton);
    EXPECT_FALSE(screen->isRunning());
    EXPECT_TRUE(screen->bCancelRun->isHidden());
    EXPECT_TRUE(screen->bTestRun->isEnabled());
    EXPECT_TRUE(screen->StatusPanel1->text().startsWith(QStringLiteral("Cancelled after")));
    EXPECT_EQ(logLines.last(), QStringLiteral("[SQL Source] : Cancelled"));
    // Once released, the late connection answer is dropped: no second request, no message, no
    // stored connection string.
    transport.release();
    screen->tasks().waitForDone();
    EXPECT_EQ(transport.requests.size(), 1);  // the connection look-up only
    EXPECT_TRUE(prompter.messages.isEmpty()); // the dropped answer says nothing
    EXPECT_TRUE(screen->gvConString.isEmpty());
}

TEST_F(SqlSourceScreen, SearchListsHitsAndMovesTheGridCapsTheListAndExportsAndCopies)
{
    load(kMe);
    // MaxListedHits is 10000, as the note below shows, so the grid holds 10005 records, Pump 1 to
    // Pump 10005.
    run(resultReply(TfrmSQLSource1::MaxListedHits + 5));
    screen->eSearch->setText(QStringLiteral("pump 1000"));
    // Return in the search field starts the search as a task.
    QTest::keyClick(screen->eSearch, Qt::Key_Return);
    screen->tasks().waitForDone();
    // "Pump 1000" and "Pump 10000" to "Pump 10005", in row order.
    ASSERT_EQ(screen->lbFind->count(), 7);
    // Pump 1000 is record 1000 on grid row 1004, and the first hit becomes the list's and the
    // grid's current row.
    EXPECT_EQ(screen->lbFind->item(0)->text(), QStringLiteral("1004;2;Pump 1000;"));
    EXPECT_EQ(screen->lbFind->currentRow(), 0);
    EXPECT_EQ(screen->StringGrid1->currentIndex().row() + 1, 1004);
    // The fourth hit, Pump 10002, is record 10002 on grid row 10006.
    screen->lbFindClick(3);
    EXPECT_EQ(screen->StringGrid1->currentIndex().row() + 1, 10006);
    EXPECT_TRUE(screen->lbFindNote->isHidden());

    screen->eSearch->setText(QStringLiteral("pump"));
    // "pump" hits all 10005 records and no header line, so the list stops at the cap and the note
    // appears.
    screen->bSearchClick();
    screen->tasks().waitForDone();
    EXPECT_EQ(screen->lbFind->count(), TfrmSQLSource1::MaxListedHits);
    EXPECT_FALSE(screen->lbFindNote->isHidden());
    EXPECT_EQ(screen->lbFindNote->text(),
              QStringLiteral(
                  "10005 hits, the first 10000 are listed: search for a longer text to see the others."));

    QTemporaryDir dir;
    // The chosen name has no extension; the export writes materials.csv.
    prompter.fileChoices.enqueue(dir.filePath(QStringLiteral("materials")));
    screen->bExportCsvClick();
    screen->tasks().waitForDone();
    QFile csv(dir.filePath(QStringLiteral("materials.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    EXPECT_EQ(lines.at(0), QByteArray("MATNR,MAKTX\r"));
    EXPECT_EQ(lines.at(1), QByteArray("M-1,Pump 1\r"));
    // One line per record, the names line, and an empty piece after the last line end.
    EXPECT_EQ(lines.size(), TfrmSQLSource1::MaxListedHits + 5 + 2);
    EXPECT_TRUE(logLines.last().startsWith(QStringLiteral("[SQL Source] : Exported 10005 record(s) to ")));

    QAbstractItemModel *grid = screen->StringGrid1->model();
    // Model rows 4 and 5, columns 1 and 2, are records 1 and 2 with both fields.
    screen->StringGrid1->selectionModel()->select(QItemSelection(grid->index(4, 1), grid->index(5, 2)),
                                                  QItemSelectionModel::Select);
    // bCopyClick(true) puts the names line first; Ctrl+C below copies the cells alone.
    screen->bCopyClick(true);
    screen->tasks().waitForDone();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("MATNR\tMAKTX\r\nM-1\tPump 1\r\nM-2\tPump 2\r\n"));
    QTest::keyClick(screen->StringGrid1, Qt::Key_C, Qt::ControlModifier);
    screen->tasks().waitForDone();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("M-1\tPump 1\r\nM-2\tPump 2\r\n"));
}

} // namespace
