#include "src/abap/TfrmSAPSource1.h"
#include "src/format/Encoders.h"
#include "src/repository/AbapSourceDocument.h"
#include "src/session/BackgroundTasks.h"
#include "src/ui/CodeEditor.h"
#include "src/ui/WebPageView.h"
#include "src/util/LocalTextFile.h"
#include "tests/connections/ScreenFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace kivo;
using namespace kivo::test;

namespace {

// Five keywords in no order, CRLF-separated; the list box shows them sorted, so LOOP AT comes
// first.
const QString keywordFile = QStringLiteral("SELECT\r\nSET\r\nSELECT-OPTIONS\r\nLOOP AT\r\nWRITE\r\n");
// The parameter with a default and a quoted comment gives Generate Selection its P_BUKRS field.
const QString sampleSource = QStringLiteral("REPORT ztest.\r\n"
                                            "PARAMETERS p_bukrs TYPE bukrs DEFAULT '1000'. \"Company code\r\n"
                                            "WRITE: / p_bukrs.");

class SapSourceScreen : public ScreenFixture
{
protected:
    SapSourceScreen()
    {
        LocalValues local;
        // Exercises the ABAP source editor screen against a scripted transport, where each queued
        // reply answers the next request. It covers the library downloads at creation, loading and
        // saving repository documents, local copies, keyword completion and editing commands. It
        // also covers the engine runs (test run, check, upload, pretty print), the code generator
        // hand-off, starting the GUI executable and report page runs. The fixture queues the three
        // library replies before building the screen, swaps the connection picker and process
        // starter for recorders, then clears the request log. Tests build stored documents with
        // AbapSourceDocument::prepareFile and queue each one before the load or command that
        // fetches it.
        local.gvPath = tmp.path() + u'/';
        session.setLocal(local);
        DefaultsValues defaults;
        defaults.gvReportURL = QStringLiteral("http://site.test/qor/report/");
        defaults.gvSWFURL = QStringLiteral("http://site.test/qor/swf/");
        session.setDefaults(defaults);
        // The host name pc7 set here comes back as qor_hostname in the report form post.
        session.setMachine({QStringLiteral("10.0.0.7"), QStringLiteral("pc7")});
        // The three library files fetched at creation.
        transport.replyWith(keywordFile.toUtf8());
        transport.replyWith("REPORT~Executable report frame~\r\n");
        transport.replyWith("");
        screen = std::make_unique<TfrmSAPSource1>(session);
        screen->tasks().waitForDone(); // the library files
        screen->setRepositoryDialogs(&dialogs);
        // Records each location it is asked for and returns pickerAnswer, which stays empty until
        // a test sets it; an empty answer means no connection was chosen.
        screen->connectionPicker = [this](const QString &location) {
            pickerCalls << location;
            return pickerAnswer;
        };
        // Records the program and arguments instead of starting anything, and reports success.
        screen->processStarter = [this](const QString &program, const QStringList &arguments) {
            started << program << arguments;
            return true;
        };
        screen->resize(1000, 700);
        screen->show();
        // Dropping the library requests makes requestBody(0) the first request the test itself
        // causes.
        transport.requests.clear();
    }

    // Builds a whole stored document: attributes with the protect flag and object password, a
    // stamp naming the creator, then the content.
    QString document(const QString &creator, const repository::AbapSource &content, bool protect = false,
                     const QString &objectPassword = {}) const
    {
        return repository::AbapSourceDocument::prepareFile(attributes(protect, objectPassword),
                                                           stampBy(creator), content);
    }
    static repository::AbapSource sample(const QString &type = QStringLiteral("Outbound"))
    {
        repository::AbapSource c;
        c.programType = type;
        // The source is wrapped in a leading CRLF with spaces and in trailing blank lines so that
        // a load's trimming shows: the editor gets sampleSource while giSource keeps the raw text.
        c.source = QStringLiteral("\r\n  ") + sampleSource + QStringLiteral("\r\n\r\n");
        c.selectionPage = QStringLiteral("<table>\r\n</table>\r\n");
        return c;
    }
    void load(const QString &creator, const repository::AbapSource &content = sample(), bool protect = false,
              const QString &objectPassword = {})
    {
        // Queued before loadData, which downloads the document through repositoryRequests rather
        // than tasks().
        transport.replyWith(document(creator, content, protect, objectPassword).toUtf8());
        screen->eFileName->setText(QStringLiteral("ZTEST"));
        screen->loadData(QStringLiteral("ZTEST"), QString(), true, false);
        screen->repositoryRequests().waitForDone();
    }
    QString requestBody(int index) const { return QString::fromUtf8(transport.requests.at(index).body); }
    // Engine calls are recognised by their body prefix, which leaves library and repository
    // requests out.
    QStringList abapRuns() const
    {
        QStringList runs;
        for (const auto &request : transport.requests)
            if (request.body.startsWith("qor_data/sap_abap_exe/"))
                runs << QString::fromUtf8(request.body);
        return runs;
    }
    static QString runReply(const QString &body) { return body; }

    QTemporaryDir tmp;
    std::unique_ptr<TfrmSAPSource1> screen;
    // Every location the connection picker was asked for, in order.
    QStringList pickerCalls;
    QString pickerAnswer;
    // The program, then the arguments, of each start request, flattened into one list.
    QStringList started;
};

TEST_F(SapSourceScreen, NewScreenHasTheKeywordsAndWaitsForALoadBeforeTestRun)
{
    // The screen holds five keywords, the one template line without its CRLF, SAP Report as the
    // default of four types and a 32-character name limit. Engine and template commands wait for a
    // loaded source; the file and upload commands do not.
    EXPECT_EQ(screen->giABAPKeyword.size(), 5);
    EXPECT_EQ(screen->lbABAPKeyword->count(), 5);
    EXPECT_EQ(screen->lbABAPKeyword->item(0)->text(), QStringLiteral("LOOP AT")); // sorted
    EXPECT_EQ(screen->giCodeTemplate, QStringList{QStringLiteral("REPORT~Executable report frame~")});
    EXPECT_EQ(screen->cbProgramType->currentText(), QStringLiteral("SAP Report"));
    EXPECT_EQ(screen->cbProgramType->count(), 4);
    EXPECT_EQ(screen->eFileName->maxLength(), 32);
    EXPECT_FALSE(screen->bTestRun->isEnabled());
    EXPECT_FALSE(screen->bCheckSource->isEnabled());
    EXPECT_FALSE(screen->bFunctionModule->isEnabled());
    EXPECT_FALSE(screen->bTemplate->isEnabled());
    for (QWidget *w :
         {static_cast<QWidget *>(screen->bSaveToLocal), static_cast<QWidget *>(screen->bLoadFromLocal),
          static_cast<QWidget *>(screen->bUploadProgram), static_cast<QWidget *>(screen->bOpenSE38)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(screen->mEditor->isReadOnly());
}

TEST_F(SapSourceScreen, LoadShowsTheSourceTrimmedAndOwnSourcesAreOpen)
{
    // An unknown program type falls back to SAP Report, and the connection name loses its
    // surrounding spaces.
    repository::AbapSource c = sample(QStringLiteral("Unknown type"));
    c.connectionName = QStringLiteral(" DEV100 ");
    c.connectionLocation = QStringLiteral("private");
    load(kMe, c);
    EXPECT_EQ(screen->mEditor->sourceText(), sampleSource);
    // The selection page editor drops the trailing CRLF, and kMe as creator makes the source Open
    // and editable.
    EXPECT_EQ(screen->mEditorHtml->sourceText(), QStringLiteral("<table>\r\n</table>"));
    EXPECT_EQ(screen->giSource, c.source);
    EXPECT_EQ(screen->cbProgramType->currentText(), QStringLiteral("SAP Report"));
    EXPECT_EQ(screen->eConnection->text(), QStringLiteral("DEV100"));
    EXPECT_EQ(screen->gvLocationConnection, QStringLiteral("private"));
    EXPECT_EQ(screen->lbInfo->text(), QStringLiteral("Open"));
    EXPECT_TRUE(screen->bTestRun->isEnabled());
    EXPECT_TRUE(screen->bSave->isEnabled());
    EXPECT_FALSE(screen->mEditor->isReadOnly());

    // F5 loads it again.
    transport.requests.clear();
    // F5 reloads ZTEST.src and discards the edit made in between.
    transport.replyWith(document(kMe, c).toUtf8());
    screen->mEditor->setSourceText(QStringLiteral("changed"));
    QTest::keyClick(screen->mEditor, Qt::Key_F5);
    screen->repositoryRequests().waitForDone();
    EXPECT_TRUE(requestBody(0).contains(QStringLiteral("ZTEST.src")));
    EXPECT_EQ(screen->mEditor->sourceText(), sampleSource);
    EXPECT_EQ(screen->tabCaption(), QStringLiteral("SAP Source : ZTEST"));

    // A public source never names a private connection.
    screen->gvLocation = QStringLiteral("public");
    // With the public location the private connection name is left out.
    load(kMe, c);
    EXPECT_TRUE(screen->eConnection->text().isEmpty());
}

TEST_F(SapSourceScreen, OpenBringsTheAbapPageToFront)
{
    screen->pcSource->setCurrentIndex(1);
    // The browse dialog answers ZTEST; Open looks in the source folder, then switches to page 1
    // and to source tab 0.
    dialogs.browseAnswers.enqueue({QStringLiteral("ZTEST"), QString()});
    transport.replyWith(document(kMe, sample()).toUtf8());
    screen->bOpenClick();
    screen->repositoryRequests().waitForDone();
    EXPECT_EQ(dialogs.browseCalls.last().folder, QStringLiteral("sap\\source"));
    EXPECT_EQ(screen->PageControl1->currentIndex(), 1);
    EXPECT_EQ(screen->pcSource->currentIndex(), 0);
    EXPECT_EQ(screen->tabCaption(), QStringLiteral("SAP Source : ZTEST"));
    EXPECT_TRUE(requestBody(0).contains(QStringLiteral("ZTEST.src")));
}

TEST_F(SapSourceScreen, OthersSourcesAreReadOnlyOrHiddenUntilViewed)
{
    // Another user's public source is Protected: both editors are read-only, and run, check, local
    // save, the system group and save are disabled.
    screen->gvLocation = QStringLiteral("public");
    load(kOther);
    EXPECT_EQ(screen->lbInfo->text(), QStringLiteral("Protected"));
    EXPECT_EQ(screen->mEditor->sourceText(), sampleSource);
    EXPECT_TRUE(screen->mEditor->isReadOnly());
    EXPECT_TRUE(screen->mEditorHtml->isReadOnly());
    for (QWidget *w : {static_cast<QWidget *>(screen->bTestRun), static_cast<QWidget *>(screen->bCheckSource),
                       static_cast<QWidget *>(screen->bSaveToLocal),
                       static_cast<QWidget *>(screen->gbSAPSystem), static_cast<QWidget *>(screen->bSave)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    screen->gvLocation = QStringLiteral("private");
    // A locked private source with an object password shows placeholder text naming its owner in
    // both editors until the password is given.
    load(kOther, sample(), true, QStringLiteral("objpw"));
    const QString hidden = screen->mEditor->sourceText();
    EXPECT_TRUE(hidden.contains(QStringLiteral("\" Please contact 'other@example.com' ")));
    EXPECT_EQ(screen->mEditorHtml->sourceText(), hidden);
    EXPECT_FALSE(screen->bPassword->isHidden());

    // The right object password reveals the raw, untrimmed source in the editor only. The editor
    // stays read-only, only Test Run comes back, and the view is logged.
    screen->bPasswordClick();
    screen->ePassword2->setText(QStringLiteral("objpw"));
    screen->bOkClick();
    EXPECT_EQ(screen->mEditor->sourceText(), sample().source);
    EXPECT_EQ(screen->mEditorHtml->sourceText(), hidden);
    EXPECT_TRUE(screen->mEditor->isReadOnly());
    EXPECT_TRUE(screen->bTestRun->isEnabled());
    EXPECT_FALSE(screen->bCheckSource->isEnabled());
    EXPECT_FALSE(screen->bSave->isEnabled());
    EXPECT_EQ(logLines.last(), QStringLiteral("[SAP Source] : ZTEST (private) - View Locked Source Code"));
}

TEST_F(SapSourceScreen, SaveStoresTheEditorsAndKeepsTheirText)
{
    QTest::keyClicks(screen->eFileName, QStringLiteral("ztest"));
    screen->mEditor->setSourceText(sampleSource);
    screen->cbProgramType->setCurrentText(QStringLiteral("QOR Report"));
    // Two replies: the existence check answers empty, meaning a new object, and the upload answers
    // succeed, which the user then sees as a message.
    transport.replyWith("");        // check: a new object
    transport.replyWith("succeed"); // upload
    QTest::keyClick(screen->mEditor, Qt::Key_S, Qt::ControlModifier);
    // The window is not held while the gateway answers: its controls wait behind a Cancel.
    EXPECT_FALSE(screen->PageControl1->isEnabled());
    screen->repositoryRequests().waitForDone();
    ASSERT_GE(transport.requests.size(), 3);
    // Request 1 is the upload; cutting its body at [SAP-SOURCE] and loading it back shows the
    // stored source and type.
    const QString uploaded = requestBody(1);
    const QString stored = uploaded.mid(uploaded.indexOf(QStringLiteral("[SAP-SOURCE]")));
    const auto loaded = repository::AbapSourceDocument::loadData(stored, {QStringLiteral("private"), false});
    ASSERT_TRUE(loaded.content.has_value());
    EXPECT_EQ(loaded.content->source, sampleSource);
    EXPECT_EQ(loaded.content->programType, QStringLiteral("QOR Report"));
    // In their order: the document, the save dialog, then the save flow's own lines.
    const qsizetype preparing = logLines.indexOf(QStringLiteral("[SAP Source] : Preparing file"));
    const qsizetype opening = logLines.indexOf(QStringLiteral("[SAP Source] : Opening save dialog"));
    const qsizetype checked = logLines.indexOf(QStringLiteral("[FILE - Check] : "));
    EXPECT_GE(preparing, 0);
    EXPECT_GT(opening, preparing);
    EXPECT_GT(checked, opening);
    EXPECT_EQ(prompter.messages.value(0), QStringLiteral("succeed"));
    // The attributes are read back; the editors keep what was typed.
    EXPECT_EQ(screen->mEditor->sourceText(), sampleSource);
    // The name typed as ztest appears upper-cased in the tab caption.
    EXPECT_EQ(screen->tabCaption(), QStringLiteral("SAP Source : ZTEST"));
}

// The source is stored through the Windows-1252 code page: a character it lacks would come
// back as "?", so the save names it and sends nothing.
TEST_F(SapSourceScreen, SaveRefusesCharactersTheCodePageLacks)
{
    QTest::keyClicks(screen->eFileName, QStringLiteral("ztest"));
    const QString source = sampleSource + QStringLiteral(" \"a → b, 10 €");
    screen->mEditor->setSourceText(source);
    QTest::keyClick(screen->mEditor, Qt::Key_S, Qt::ControlModifier);
    // Nothing is sent, a single error names the arrow with its code point, and the editor keeps
    // the text.
    EXPECT_TRUE(transport.requests.isEmpty());
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.errors.first().contains(QStringLiteral("Source: \"→\" (U+2192)\r\n")))
        << prompter.errors.first().toStdString();
    EXPECT_EQ(screen->mEditor->sourceText(), source);
}

TEST_F(SapSourceScreen, LocalCopyIsUtf8WithAMarkAndNeverBringsThePassword)
{
    // The loaded document has an object password, so the local copy can be checked for leaving it
    // out.
    load(kMe, sample(), false, QStringLiteral("objpw"));
    const QString path = tmp.filePath(QStringLiteral("copy"));
    prompter.fileChoices.enqueue(path);
    screen->bSaveToLocalClick();
    // The chosen path gets the .abp extension, and the file starts with the UTF-8 byte order mark.
    QFile file(path + QStringLiteral(".abp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF[SAP-SOURCE]"));

    screen->mEditor->clear();
    prompter.fileChoices.enqueue(file.fileName());
    // Loading back takes the file's base name as the object name; password and creator stay empty,
    // and the description comes back.
    screen->bLoadFromLocalClick();
    EXPECT_EQ(screen->eFileName->text(), QStringLiteral("copy"));
    EXPECT_EQ(screen->mEditor->sourceText(), sampleSource);
    EXPECT_TRUE(screen->ePassword->text().isEmpty());
    EXPECT_TRUE(screen->eCreatedBy->text().isEmpty());
    EXPECT_EQ(screen->eDescription->text(), QStringLiteral("demo"));
}

TEST_F(SapSourceScreen, TabAndMenuCompleteTheWordAtTheCaret)
{
    load(kMe);
    screen->mEditor->setSourceText(QString());
    screen->mEditor->setFocus();
    // Typing two letters or more starts completion: SELECT matches SELECT and SELECT-OPTIONS by
    // prefix, and the list selects the exact word.
    QTest::keyClicks(screen->mEditor, QStringLiteral("  SELECT"));
    EXPECT_EQ(screen->lbHint->text(), QStringLiteral("SELECT"));
    EXPECT_EQ(screen->giABAPKeyword_Result,
              (QStringList{QStringLiteral("SELECT"), QStringLiteral("SELECT-OPTIONS")}));
    EXPECT_EQ(screen->lbABAPKeyword->currentItem()->text(), QStringLiteral("SELECT"));
    // Tab takes the longer candidate when another one starts with the word, and appends a space.
    QTest::keyClick(screen->mEditor, Qt::Key_Tab);
    EXPECT_EQ(screen->mEditor->sourceText(), QStringLiteral("  SELECT-OPTIONS "));

    // The lower-case wr completes to the upper-case WRITE.
    QTest::keyClicks(screen->mEditor, QStringLiteral("wr"));
    QTest::keyClick(screen->mEditor, Qt::Key_Tab);
    EXPECT_EQ(screen->mEditor->sourceText(), QStringLiteral("  SELECT-OPTIONS WRITE "));
    // The only candidate is the word itself: the word stays.
    QTest::keyClicks(screen->mEditor, QStringLiteral("WRITE"));
    QTest::keyClick(screen->mEditor, Qt::Key_Tab);
    EXPECT_EQ(screen->mEditor->sourceText(), QStringLiteral("  SELECT-OPTIONS WRITE WRITE "));

    // One letter: no completion, Tab is the editor's.
    QTest::keyClicks(screen->mEditor, QStringLiteral("s"));
    // A single letter gives no candidates, so Tab reaches the editor, which inserts whitespace.
    EXPECT_TRUE(screen->giABAPKeyword_Result.isEmpty());
    QTest::keyClick(screen->mEditor, Qt::Key_Tab);
    EXPECT_TRUE(screen->mEditor->sourceText().endsWith(QStringLiteral("s  ")));

    // Ctrl+Space offers the candidates of the typed word.
    screen->mEditor->setSourceText(QStringLiteral("lo"));
    // Typing O at column 2 makes the word loo, and Ctrl+Space offers its single candidate. The
    // menu is hidden before the action is triggered so that no popup stays open; the action
    // replaces the word with LOOP AT and a space.
    screen->mEditor->setCursorPosition(0, 2);
    QTest::keyClick(screen->mEditor, Qt::Key_O);
    QTest::keyClick(screen->mEditor, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_EQ(screen->AutoComplete->actions().size(), 1);
    screen->AutoComplete->hide();
    screen->AutoComplete->actions().first()->trigger();
    EXPECT_EQ(screen->mEditor->sourceText(), QStringLiteral("LOOP AT "));
}

TEST_F(SapSourceScreen, DoubleClicksPickKeywordsAndGeneratedCodeLosesTabsAndNonAscii)
{
    load(kMe);
    screen->mEditor->setSourceText(QStringLiteral("write x."));
    screen->mEditor->setCursorPosition(0, 2);
    // Double-click takes the word at the caret, write at column 2, as the hint and selects its
    // upper-case keyword.
    screen->mEditorDblClick();
    EXPECT_EQ(screen->lbHint->text(), QStringLiteral("write"));
    EXPECT_EQ(screen->lbABAPKeyword->currentItem()->text(), QStringLiteral("WRITE"));
    screen->lbABAPKeyword->setCurrentRow(0); // "LOOP AT"
    screen->mEditor->setCursorPosition(0, 0);
    // A double-click in the list inserts the keyword at the caret with no space after it.
    screen->lbABAPKeywordDblClick();
    EXPECT_EQ(screen->mEditor->sourceText(), QStringLiteral("LOOP ATwrite x."));

    screen->mEditor->setSourceText(QStringLiteral("REPORT z.\r\n\tWRITE 'Grüße'."));
    screen->cbProgramType->setCurrentText(QStringLiteral("QOR Report"));
    screen->mEditor->setCursorPosition(1, 0);
    // Generated lines are inserted before the caret line, with tabs and non-ASCII letters dropped,
    // also from the existing source, as Grüße becoming Gre shows. For QOR Report the selection
    // page is rebuilt too.
    screen->insertGeneratedCode({QStringLiteral("PARAMETERS p_a\tTYPE i. \"Größe"), QStringLiteral("* ok")});
    EXPECT_EQ(screen->mEditor->sourceText(),
              QStringLiteral("REPORT z.\r\nPARAMETERS p_aTYPE i. \"Gre\r\n* ok\r\nWRITE 'Gre'."));
    EXPECT_TRUE(screen->mEditorHtml->sourceText().contains(QStringLiteral("<table")));
}

TEST_F(SapSourceScreen, CommentUncommentFindAndCaretPosition)
{
    load(kMe);
    screen->mEditor->setSourceText(QStringLiteral("a1\r\nb2\r\n  c3\r\nd4 text"));
    screen->mEditor->setSelection(0, 1, 1, 1); // from inside a1 to inside b2
    // Ctrl+Comma on a selection from column 1 of a1 to column 1 of b2 puts a quote at that start
    // and one at the start of b2, then breaks the line where the selection ends.
    QTest::keyClick(screen->mEditor, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(screen->mEditor->sourceText(), QStringLiteral("a\"1\r\n\"b\r\n2\r\n  c3\r\nd4 text"));

    screen->mEditor->setSelection(3, 0, 3, 4); // "  c3"
    QTest::keyClick(screen->mEditor, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(screen->mEditor->sourceText(), QStringLiteral("a\"1\r\n\"b\r\n2\r\n c3\r\n\r\nd4 text"));

    screen->mEditor->setCursorPosition(2, 0);
    screen->mEditor->setSourceText(QStringLiteral("a\r\nb\r\nabcdefg text"));
    screen->mEditor->setCursorPosition(2, 4);
    EXPECT_EQ(screen->StatusPanel0->text(), QStringLiteral("Line:   3   Col:   5"));
    EXPECT_EQ(screen->cpEditor, QPoint(5, 3));

    QTest::keyClick(screen->mEditor, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(screen->FindDialog1->isVisible());
    // Find ignores case, so TEXT selects text. A second search finds nothing further, reports it
    // and resets FSelPos to 0; a word that never occurs gets its own message.
    screen->FindDialog1Find(QStringLiteral("TEXT"));
    EXPECT_EQ(screen->mEditor->selectedText(), QStringLiteral("text"));
    screen->FindDialog1Find(QStringLiteral("TEXT"));
    EXPECT_EQ(prompter.errors.last(),
              QStringLiteral("There are no further occurences of \"TEXT\" in Memo1."));
    EXPECT_EQ(screen->FSelPos, 0);
    screen->FindDialog1Find(QStringLiteral("zz"));
    EXPECT_EQ(prompter.errors.last(), QStringLiteral("Could not find \"zz\" in Text."));
    screen->FindDialog1->hide();
}

TEST_F(SapSourceScreen, TestRunOfEachProgramType)
{
    // Each case gives whether the SAP Report warning appears and whether the run goes through the
    // engine; QOR Report instead posts to the report site's write_file_model page.
    const struct
    {
        const char *type;
        bool warning;
        bool gateway;
    } cases[] = {
        {"SAP Report", true, true},
        {"Outbound", false, true},
        {"Inbound", false, true},
        {"QOR Report", false, false},
    };
    for (const auto &c : cases) {
        // Each case reloads with its own type and clears messages and requests, so the counts are
        // per case.
        load(kMe, sample(QString::fromLatin1(c.type)));
        prompter.messages.clear();
        transport.requests.clear();
        transport.replyWith("[RESULT]\r\nHello <world>\r\n[END-RESULT]\r\n");
        QTest::keyClick(screen->mEditor, Qt::Key_F8);
        screen->tasks().waitForDone();
        EXPECT_EQ(
            prompter.messages.contains(QStringLiteral("\"SAP Report\" will not working properly.\r\n"
                                                      "Please click \"Upload\" and \"Open SE38\" button !")),
            c.warning)
            << c.type;
        EXPECT_EQ(abapRuns().size(), c.gateway ? 1 : 0) << c.type;
        if (!c.gateway) {
            ASSERT_EQ(transport.requests.size(), 1);
            EXPECT_EQ(transport.requests.first().url,
                      QStringLiteral("http://site.test/qor/report/lib/write_file_model.php"));
            continue;
        }
        // No connection: the token "default"; the source as the last line of the request.
        EXPECT_TRUE(abapRuns().first().startsWith(
            QStringLiteral("qor_data/sap_abap_exe/"
                           "DEMO\r\ndefault\r\nZQOR_CORE\r\nRUN\r\nREALTIME\r\n-\r\n-\r\n-\r\n-\r\n")));
        // The four fields after REALTIME are dashes when the source names no connection.
        EXPECT_EQ(screen->lbToken->text(), QStringLiteral("default"));
        // The page goes to tmp under the local path and is named from the fixed clock's stamp and
        // the object name. It is not readable by group or others, and each result line is preceded
        // by <br/>.
        EXPECT_EQ(screen->gvURLOutput, tmp.path() + QStringLiteral("/tmp/20260307_090501_ZTEST.html"));
        QFile page(screen->gvURLOutput);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        EXPECT_EQ(page.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                  QFileDevice::Permissions());
        EXPECT_TRUE(page.readAll().contains("<br/>Hello <world>\r\n"));
        EXPECT_EQ(screen->EdgeBrowser1->url(), QUrl::fromLocalFile(screen->gvURLOutput));
        // The web view loads the local page marked as untrusted, the raw reply goes to mOutput,
        // and the output page comes to front.
        EXPECT_TRUE(screen->EdgeBrowser1->isUntrustedContent());
        EXPECT_TRUE(screen->mOutput->sourceText().contains(QStringLiteral("[RESULT]")));
        EXPECT_EQ(screen->PageControl1->currentWidget(), screen->pcOutput);
        EXPECT_TRUE(logLines.contains(QStringLiteral("[SAP Source] : RUN Source Code")));
        EXPECT_EQ(logLines.last(), QStringLiteral("[SAP Source] : Finished"));
        // The fixed clock gives every case the same file name, so the page is removed before the
        // next case.
        QFile::remove(screen->gvURLOutput);
    }
}

TEST_F(SapSourceScreen, ARunThatMentionsErrorWritesNoPage)
{
    load(kMe);
    // A reply that contains Error anywhere, even as Error count: 0, goes to the user as a message,
    // and no page is written in tmp.
    transport.replyWith("[RESULT]\r\nError count: 0\r\n[END-RESULT]");
    screen->bTestRunClick();
    screen->tasks().waitForDone();
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("[RESULT]\r\nError count: 0\r\n[END-RESULT]"));
    EXPECT_TRUE(screen->gvURLOutput.isEmpty());
    EXPECT_TRUE(QDir(tmp.filePath(QStringLiteral("tmp"))).entryList(QDir::Files).isEmpty());
}

TEST_F(SapSourceScreen, CheckHighlightsTheLineAndListsEveryFinding)
{
    QString source;
    for (int i = 1; i <= 40; ++i)
        source += QStringLiteral("WRITE / %1.\r\n").arg(i);
    repository::AbapSource c = sample();
    c.source = source;
    load(kMe, c);
    transport.replyWith("Error : \"lv_b\" not found\r\n[DIAGNOSTICS]\r\n12;7;Error;\"lv_b\" not found\r\n"
                        "30;1;Warning;unused variable\r\n[END-DIAGNOSTICS]\r\nLine =       12");
    screen->bCheckSourceClick();
    screen->tasks().waitForDone();
    EXPECT_TRUE(abapRuns().first().contains(QStringLiteral("\r\nCHECK\r\n")));
    EXPECT_EQ(screen->mEditor->selectedText(), QStringLiteral("WRITE / 12."));
    EXPECT_TRUE(screen->mEditor->isErrorSelectionShown());
    EXPECT_EQ(screen->mEditor->firstVisibleLine(), 10);
    ASSERT_EQ(screen->lvProblems->topLevelItemCount(), 2);
    EXPECT_FALSE(screen->lvProblems->isHidden());
    EXPECT_EQ(screen->mEditor->markersAtLine(29), 1u << 2);

    // Clicking the second finding moves the caret to its line, 30.
    screen->lvProblemsClick(1);
    EXPECT_EQ(screen->mEditor->caretLine(), 30);

    // A clean check reaches the user as a message; the findings go.
    transport.replyWith("Syntax check successful : no findings in 40 line(s)");
    screen->bCheckSourceClick();
    screen->tasks().waitForDone();
    EXPECT_EQ(prompter.messages.last(),
              QStringLiteral("Syntax check successful : no findings in 40 line(s)"));
    // A clean reply hides the list and clears the markers.
    EXPECT_TRUE(screen->lvProblems->isHidden());
    EXPECT_EQ(screen->mEditor->markersAtLine(29), 0u);
}

TEST_F(SapSourceScreen, UploadCreatesTheProgramUnderTheObjectName)
{
    // Without a name the user gets a message and no request is sent.
    screen->bUploadProgramClick();
    screen->tasks().waitForDone();
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("Enter filename !!"));
    EXPECT_TRUE(transport.requests.isEmpty());

    load(kMe);
    transport.replyWith("Program ZQOR_ZTEST created in DEM client 100");
    screen->bUploadProgramClick();
    screen->tasks().waitForDone();
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("Program Created !!"));
    // Upload runs VIEW with the name ZTEST, ZQORTMP and the description demo.
    EXPECT_TRUE(abapRuns().last().contains(
        QStringLiteral("\r\nVIEW\r\nREALTIME\r\nZTEST\r\nZQORTMP\r\ndemo\r\n-\r\n")));

    transport.replyWith("Error : the SAP token is not valid");
    screen->bUploadProgramClick();
    screen->tasks().waitForDone();
    // An error reply is shown as given.
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("Error : the SAP token is not valid"));
}

TEST_F(SapSourceScreen, NoTokenForANamedConnectionSendsNothing)
{
    repository::AbapSource c = sample();
    c.connectionName = QStringLiteral("DEV100");
    load(kMe, c);
    // The connection document download answers empty, so there is no token and no engine call.
    transport.replyWith(""); // the connection object cannot be downloaded
    screen->bCheckSourceClick();
    screen->tasks().waitForDone();
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("Token not found !!"));
    EXPECT_TRUE(abapRuns().isEmpty());
}

TEST_F(SapSourceScreen, StructureTableOpensTheGeneratorAndInsertsWhatItHandsBack)
{
    QStringList asked;
    QStringList handBack;
    // Stands in for the modal generator: it records what it is given and returns handBack.
    screen->codeGenerator = [&](const QString &type, const QString &sapGateway, const QString &token) {
        asked << type << sapGateway << token;
        return handBack;
    };
    repository::AbapSource c = sample(QStringLiteral("SAP Report"));
    c.connectionName = QStringLiteral("DEV100");
    load(kMe, c);
    transport.replyWith(""); // the connection object cannot be downloaded: no token
    // A named connection without a token stops before the generator is asked.
    screen->bTemplate1Click();
    screen->tasks().waitForDone();
    ASSERT_FALSE(prompter.messages.isEmpty());
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("Token not found !!"));
    EXPECT_TRUE(asked.isEmpty());

    // A token already in the label is used as it is, with no download; an empty handBack leaves
    // the source unchanged.
    screen->lbToken->setText(QStringLiteral("TOKEN-7"));
    const QString before = screen->mEditor->sourceText();
    screen->bTemplate1Click(); // closed without generating: nothing changes
    EXPECT_EQ(asked, (QStringList{QStringLiteral("SAP Report"), session.account().gvSAPURL,
                                  QStringLiteral("TOKEN-7")}));
    EXPECT_EQ(screen->mEditor->sourceText(), before);

    handBack = {QStringLiteral("TABLES : VBAK."), QStringLiteral("")};
    screen->mEditor->setCursorPosition(1, 3);
    // Lines handed back are inserted at the caret line, each ending with CRLF.
    screen->bTemplate1Click();
    EXPECT_EQ(screen->mEditor->text(1), QStringLiteral("TABLES : VBAK.\r\n"));
    EXPECT_TRUE(screen->mEditor->isVisible());
}

TEST_F(SapSourceScreen, OpenSE38StartsSapGuiOnTheUploadedProgram)
{
    load(kMe);
    pickerAnswer.clear();
    // Open SE38 asks the picker with the source's location, and an empty answer starts nothing.
    screen->bOpenSE38Click(); // no connection chosen: nothing happens
    EXPECT_EQ(pickerCalls, QStringList{QStringLiteral("private")});
    EXPECT_TRUE(started.isEmpty());

    pickerAnswer = QStringLiteral("DEV100");
    const QString connection =
        repository::SapConnectionDocument::prepareFile(attributes(), stampBy(kMe), sampleSapConnection());
    // Replies in order: the connection for getting the token, its logon answer with the token
    // between tildes, and the connection again for the start.
    transport.replyWith(connection.toUtf8()); // Get Token: the connection
    transport.replyWith("Logged on~T0K3N~");  // its logon
    transport.replyWith(connection.toUtf8()); // Open SE38: the connection
    screen->bOpenSE38Click();
    screen->tasks().waitForDone();
    EXPECT_EQ(screen->lbToken->text(), QStringLiteral("T0K3N"));
    ASSERT_FALSE(started.isEmpty());
    EXPECT_EQ(started.first(), session.local().gvSapGuiExecutable);
    // The command line opens the editor transaction on ZQOR_ZTEST, which is the object name with
    // the ZQOR_ prefix.
    EXPECT_TRUE(started.contains(
        QStringLiteral("-cmd=*SE38 BDC_OKCODE=SHOP;RS38M-PROGRAMM=ZQOR_ZTEST;RS38M-FUNC_EDIT=X;")));
    // The token never reaches the log.
    for (const QString &line : logLines)
        EXPECT_FALSE(line.contains(QStringLiteral("T0K3N"))) << line.toStdString();
}

TEST_F(SapSourceScreen, ReportPageRunShowsTheAddressWithoutThePassword)
{
    repository::AbapSource c = sample(QStringLiteral("QOR Report"));
    // Two spaces after REPORT and a different program name, yet the stored file name still comes
    // from the object name ZTEST.
    c.source.replace(QStringLiteral("REPORT ztest."), QStringLiteral("REPORT  html_sales."));
    load(kMe, c);
    // Generate Selection turns PARAMETERS p_bukrs into an input named P_BUKRS.
    screen->bGenerateSelectionClick();
    EXPECT_TRUE(screen->mEditorHtml->sourceText().contains(QStringLiteral("name=\"P_BUKRS\"")));

    transport.requests.clear();
    transport.replyWith("stored");
    screen->bTestRunClick();
    screen->tasks().waitForDone();
    // The upload is a form post carrying the host name and the client folder from the session,
    // then the file name and the source.
    const QString form = requestBody(0);
    EXPECT_TRUE(form.startsWith(
        QStringLiteral("qor_hostname=pc7&qor_folder=DEMO&qor_file_name=ZTEST&abap=test&sourcecode=")));
    // The address carries the encoded password and the token default. The output page masks the
    // password with asterisks and the log never holds it, but the web view's URL does.
    const QString password = format::encodeBase64Passes(QStringLiteral("pw"), 0);
    EXPECT_TRUE(
        screen->gvURLOutput.startsWith(QStringLiteral("http://site.test/qor/report/?qor_token=default&")));
    EXPECT_TRUE(screen->gvURLOutput.endsWith(QStringLiteral("&qor_password=") + password));
    EXPECT_TRUE(screen->gvURLOutput.contains(QStringLiteral("&qor_mode=html&")));
    EXPECT_EQ(screen->mOutput->lineText(1), QStringLiteral("Generated URL :"));
    EXPECT_TRUE(screen->mOutput->lineText(2).endsWith(QStringLiteral("&qor_password=********")));
    for (const QString &line : logLines)
        EXPECT_FALSE(line.contains(QStringLiteral("qor_password=") + password)) << line.toStdString();
    EXPECT_EQ(screen->pcOutput->currentWidget(), screen->EdgeBrowser1);
    EXPECT_EQ(
        screen->EdgeBrowser1->url().toString(QUrl::FullyEncoded).contains(QStringLiteral("qor_password")),
        true);

    transport.replyWith("<html><body>failed</body></html>");
    // An HTML reply means the upload failed: it is shown raw in mOutput, logged, and mOutput comes
    // to front instead of the web view.
    screen->runQORReport(QStringLiteral("DEMO"), false);
    screen->tasks().waitForDone();
    EXPECT_EQ(screen->mOutput->sourceText(), QStringLiteral("<html><body>failed</body></html>"));
    EXPECT_TRUE(logLines.contains(QStringLiteral("[SAP Source] : Upload failed")));
    EXPECT_EQ(screen->pcOutput->currentWidget(), screen->mOutput);
}

// While the gateway works the window stays live: the run's log line is there before the
// answer, typing goes on, the commands are disabled and their keys and handlers do nothing.
// The answer gives each control back the state the object's lock decides.
TEST_F(SapSourceScreen, ACommandWaitsForTheGatewayWithoutHoldingTheWindow)
{
    // A viewed locked source, on which Test Run is the only engine command enabled.
    load(kOther, sample(), true, QStringLiteral("objpw"));
    screen->bPasswordClick();
    screen->ePassword2->setText(QStringLiteral("objpw"));
    screen->bOkClick(); // a viewed locked source: only Test Run
    ASSERT_TRUE(screen->bTestRun->isEnabled());
    transport.requests.clear();

    // hold keeps the request in flight until release, so the window's state during the wait can be
    // checked.
    transport.hold();
    transport.replyWith("[RESULT]\r\nHello\r\n[END-RESULT]");
    QTest::keyClick(screen->mEditor, Qt::Key_F8);
    transport.waitUntilHeld();
    EXPECT_EQ(logLines.last(), QStringLiteral("[SAP Source] : RUN Source Code"));
    for (QWidget *w :
         {static_cast<QWidget *>(screen->bTestRun), static_cast<QWidget *>(screen->bPrettyPrint),
          static_cast<QWidget *>(screen->bGetToken), static_cast<QWidget *>(screen->bSelectConnection),
          static_cast<QWidget *>(screen->bUploadProgram)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Keys and handlers for commands are ignored while waiting, and keys to other widgets are
    // still taken.
    QTest::keyClick(screen->mEditor, Qt::Key_F8);
    screen->bTestRunClick();
    screen->bGetTokenClick();
    QTest::keyClick(screen->lvProblems, Qt::Key_Down); // the window takes input
    EXPECT_TRUE(screen->mOutput->sourceText().isEmpty());

    transport.release();
    screen->tasks().waitForDone();
    // Only the first run was sent, and the answer restores the enabled states the lock allows.
    EXPECT_EQ(transport.requests.size(), 1) << "one request at a time";
    EXPECT_EQ(screen->mOutput->sourceText(), QStringLiteral("[RESULT]\r\nHello\r\n[END-RESULT]"));
    EXPECT_TRUE(screen->bTestRun->isEnabled());
    EXPECT_FALSE(screen->bCheckSource->isEnabled()) << "the lock still holds";
    EXPECT_FALSE(screen->bPrettyPrint->isEnabled());
}

TEST_F(SapSourceScreen, PrettyPrintReplacesTheSourceOnlyWithAResult)
{
    load(kMe);
    transport.replyWith("[RESULT]\r\nREPORT ztest.\r\nWRITE / 1.\r\n[END-RESULT]");
    // Shift+F1 sends PRETTY; the result text without its tags replaces the source as one undo
    // step.
    QTest::keyClick(screen->mEditor, Qt::Key_F1, Qt::ShiftModifier);
    screen->tasks().waitForDone();
    EXPECT_TRUE(abapRuns().last().contains(QStringLiteral("\r\nPRETTY\r\n")));
    EXPECT_EQ(screen->mEditor->sourceText(), QStringLiteral("REPORT ztest.\r\nWRITE / 1.\r\n"));
    screen->mEditor->undo();
    EXPECT_EQ(screen->mEditor->sourceText(), sampleSource);

    // An answer to a source that was changed meanwhile is not applied.
    transport.replyWith("[RESULT]\r\nREPORT ztest.\r\n[END-RESULT]");
    // Text appended while waiting makes the answer stale, so it is dropped with a message.
    screen->bPrettyPrintClick();
    screen->mEditor->append(QStringLiteral("\r\n* typed while waiting"));
    screen->tasks().waitForDone();
    EXPECT_TRUE(screen->mEditor->sourceText().endsWith(QStringLiteral("* typed while waiting")));
    EXPECT_EQ(prompter.messages.last(),
              QStringLiteral("The source changed meanwhile: Pretty Print was not applied."));
    screen->mEditor->setSourceText(sampleSource);

    // An error reply leaves the source as it is and is shown to the user.
    transport.replyWith("Error : PRETTY is not available on this gateway yet");
    screen->bPrettyPrintClick();
    screen->tasks().waitForDone();
    EXPECT_EQ(screen->mEditor->sourceText(), sampleSource);
    EXPECT_EQ(prompter.messages.last(),
              QStringLiteral("Error : PRETTY is not available on this gateway yet"));
}

TEST_F(SapSourceScreen, ResetEmptiesTheSourceAndKeepsPageTypeAndConnection)
{
    repository::AbapSource c = sample(QStringLiteral("QOR Report"));
    c.connectionName = QStringLiteral("DEV100");
    load(kMe, c);
    // The question names gvFilenameLast; afterwards the source is empty, while the selection page,
    // connection, type and description stay.
    screen->gvFilenameLast = QStringLiteral("ZTEST");
    QTest::keyClick(screen->mEditor, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(prompter.questions.last(), QStringLiteral("Erase source \"ZTEST\" ? (Not File)"));
    EXPECT_TRUE(screen->mEditor->sourceText().isEmpty());
    EXPECT_FALSE(screen->mEditorHtml->sourceText().isEmpty());
    EXPECT_EQ(screen->eConnection->text(), QStringLiteral("DEV100"));
    EXPECT_EQ(screen->cbProgramType->currentText(), QStringLiteral("QOR Report"));
    EXPECT_EQ(screen->eDescription->text(), QStringLiteral("demo"));
}

} // namespace
