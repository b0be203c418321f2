/*
 * Drives the SWF designer screen, TfrmSWFDesigner1, against the ScreenFixture's fake transport,
 * prompter and log. sampleDesign builds a WebDesign with four menu entries of different types and
 * data-list lengths, documentOf stamps it with attribute lines for a chosen creator and writes it
 * as document text, and load queues that text as the transport's next reply before calling
 * loadData and waiting for background tasks. The tests check that loading fills the widgets and
 * that prepareFile gives the same design back, that damaged or locked documents restrict the
 * screen, that the menu buttons edit the tree, and that test runs, local copies and source uploads
 * send or write the expected data.
 */
#include "src/format/Encoders.h"
#include "src/format/WebDesignDocument.h"
#include "src/repository/AbapSourceDocument.h"
#include "src/session/BackgroundTasks.h"
#include "src/ui/CodeEditor.h"
#include "src/webdesigner/TfrmSWFDesigner1.h"
#include "tests/connections/ScreenFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace kivo;
using namespace kivo::test;
using kivo::format::WebDesign;
using kivo::format::WebMenuEntry;

namespace {

// Encodes with 0 as the passes argument, the same form the screen is expected to use for encoded
// data-list fields.
QString base64(const QString &text)
{
    return format::encodeBase64Passes(text, 0);
}

WebDesign sampleDesign()
{
    WebDesign d;
    d.layout = QStringLiteral("classic");
    d.title = QStringLiteral("Sales portal");
    d.logo1 = QStringLiteral("logo.png");
    d.frameworkUrl = QStringLiteral("http://framework.test/qor/swf/01/");
    d.connectionName = QStringLiteral("DEMO");
    d.token = QStringLiteral("TOKEN1");
    d.gateway = QStringLiteral("gateway.test");
    d.client = QStringLiteral("DEMO");
    d.email = QStringLiteral("jörg@example.com");
    d.password = QStringLiteral("pässwort");
    d.automaticLogin = true;
    // The first field of each data list is the item type: A has only that field, B is type 1 with
    // eight fields including hide flag "-1" and page ID "P7", C is type 3 with six fields, and D
    // is type 2 with five.
    d.menu = {
        {QStringLiteral("A"), 0, {QStringLiteral("0")}},
        {QStringLiteral("B"),
         1,
         {QStringLiteral("1"), base64(QStringLiteral("Run it")), QStringLiteral("ZSALES"),
          QStringLiteral("text"), QString(), QString(), QStringLiteral("-1"), QStringLiteral("P7")}},
        {QStringLiteral("C"),
         2,
         {QStringLiteral("3"), QString(), QString(), QString(), QString(),
          base64(QStringLiteral("<b>hi</b>"))}},
        {QStringLiteral("D"),
         0,
         {QStringLiteral("2"), QString(), QString(), QString(), base64(QStringLiteral("http://sap/gui"))}},
    };
    d.homeHtml = QStringLiteral("<h1>Home</h1>");
    d.homeActive = true;
    d.loginHtml = QStringLiteral("<form></form>");
    return d;
}

// The design is taken by value so its attributeLines can be replaced without touching the caller's
// copy; the creator decides whose design it is, and protect with objectPassword sets up the locked
// case.
QString documentOf(WebDesign design, const QString &creator, bool protect = false,
                   const QString &objectPassword = {})
{
    repository::DocumentAttributes a;
    a.description = QStringLiteral("demo");
    a.protect = protect;
    a.objectPassword = objectPassword;
    design.attributeLines =
        repository::writeAttributeLines(a, {creator, QDateTime(QDate(2026, 1, 1), QTime(8, 0)),
                                            QStringLiteral("10.0.0.1"), QStringLiteral("pc")});
    return format::writeWebDesign(design);
}

class SWFDesignerScreen : public ScreenFixture
{
protected:
    SWFDesignerScreen()
    {
        // The host name set here is what a test run must send as qor_hostname.
        MachineValues machine;
        machine.gvHostName = QStringLiteral("my-pc");
        session.setMachine(machine);
        screen = std::make_unique<TfrmSWFDesigner1>(session);
        screen->setRepositoryDialogs(&dialogs);
        // Replaces the real browser launch with a recorder that reports success, so tests can
        // check which address would have been opened.
        screen->openBrowser = [this](const QString &address) {
            opened << address;
            return true;
        };
        screen->resize(1100, 750);
        screen->show();
    }

    void load(const QString &document)
    {
        // The reply is queued before loadData because the load's request consumes the next queued
        // reply; waitForDone makes the finished load visible to the test.
        transport.replyWith(document.toUtf8());
        screen->eFileName->setText(QStringLiteral("PORTAL"));
        screen->loadData(QStringLiteral("PORTAL"), QString(), true, false);
        screen->tasks().waitForDone();
    }
    QStringList captions() const
    {
        QStringList result;
        for (const WebMenuEntry &entry : screen->menuTree().entries())
            result << entry.caption + u':' + QString::number(entry.depth);
        return result;
    }
    // Calls selectItem for every node with a matching caption, so with duplicate captions the last
    // match ends up selected.
    void select(const QString &caption)
    {
        const webdesigner::MenuTree &tree = screen->menuTree();
        for (const webdesigner::MenuNodeId id : tree.displayOrder())
            if (tree.caption(id) == caption)
                screen->selectItem(id);
    }
    QUrlQuery form(int request) const
    {
        // Parses the body of the given request as form-encoded fields; field then reads one value
        // fully decoded.
        return QUrlQuery(QString::fromUtf8(transport.requests.at(request).body));
    }
    static QString field(const QUrlQuery &query, const char *name)
    {
        return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    }
    bool configurationShown() const
    {
        return screen->PageControl1->isTabVisible(screen->PageControl1->indexOf(screen->tsConfiguration));
    }

    std::unique_ptr<TfrmSWFDesigner1> screen;
    QStringList opened;
};

TEST_F(SWFDesignerScreen, LoadShowsTheDesignAndPrepareFileGivesItBack)
{
    load(documentOf(sampleDesign(), kMe));
    EXPECT_EQ(screen->eSWFRUrl->text(), QStringLiteral("http://framework.test/qor/swf/01/"));
    EXPECT_EQ(screen->eConnection->text(), QStringLiteral("DEMO"));
    EXPECT_EQ(screen->eQOREmail->text(), QStringLiteral("jörg@example.com"));
    EXPECT_EQ(screen->eQORPassword->text(), QStringLiteral("pässwort"));
    EXPECT_EQ(screen->eQORPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(screen->cbQORAutomatic->isChecked());
    EXPECT_EQ(screen->eWebTitle->text(), QStringLiteral("Sales portal"));
    EXPECT_EQ(screen->mHTML_Home->sourceText(), QStringLiteral("<h1>Home</h1>"));
    EXPECT_TRUE(screen->cbActiveHTML1->isChecked());
    EXPECT_FALSE(screen->cbActiveHTML2->isChecked());
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("A:0"), QStringLiteral("B:1"), QStringLiteral("C:2"),
                                       QStringLiteral("D:0")}));
    // Only A and D sit at depth 0, so the tree widget must show two top-level rows, with B and C
    // nested below A.
    EXPECT_EQ(screen->trMenu->topLevelItemCount(), 2);
    EXPECT_TRUE(configurationShown());
    EXPECT_TRUE(screen->bUpload->isEnabled());
    EXPECT_TRUE(screen->bTestRun->isEnabled());

    // A click on B fills the item panel from its data list.
    select(QStringLiteral("B"));
    EXPECT_EQ(screen->eMenu->text(), QStringLiteral("B"));
    // B's type field "1" picks rb_type1, its hide field "-1" checks cbMenuHide, and only the
    // type's own panel is visible.
    EXPECT_TRUE(screen->rb_type1->isChecked());
    EXPECT_EQ(screen->mHint->toPlainText(), QStringLiteral("Run it"));
    EXPECT_EQ(screen->eSourceName->text(), QStringLiteral("ZSALES"));
    EXPECT_TRUE(screen->rb_text->isChecked());
    EXPECT_TRUE(screen->cbMenuHide->isChecked());
    EXPECT_EQ(screen->eIDPage->text(), QStringLiteral("P7"));
    EXPECT_FALSE(screen->pQORABAP->isHidden());
    EXPECT_TRUE(screen->pWebgui->isHidden());

    // An older six-field item: hide clear, no page ID; its type shows only its panel.
    select(QStringLiteral("C"));
    EXPECT_FALSE(screen->cbMenuHide->isChecked());
    EXPECT_TRUE(screen->eIDPage->text().isEmpty());
    EXPECT_FALSE(screen->pCustomHTML->isHidden());
    EXPECT_TRUE(screen->pQORABAP->isHidden());
    EXPECT_EQ(screen->mHTML_Custom->sourceText(), QStringLiteral("<b>hi</b>"));

    // Round trip: the prepared document must match the sample apart from the attribute lines,
    // which are stamped again, and the client, which comes from the session account rather than
    // the loaded document.
    const format::WebDesignReading again = format::readWebDesign(screen->prepareFile());
    ASSERT_TRUE(again.ok()) << qPrintable(again.error);
    WebDesign expected = sampleDesign();
    expected.attributeLines = again.design.attributeLines;
    expected.client = session.account().gvClient;
    EXPECT_EQ(again.design, expected);
    EXPECT_TRUE(logLines.contains(QStringLiteral("[SWF Designer] : Preparing file")));
}

TEST_F(SWFDesignerScreen, ADocumentThatCannotBeReadClosesTheScreen)
{
    // The replacement alters B's menu line so the document no longer reads; loading must then show
    // the damaged-document error once, close the screen and leave Upload disabled.
    const QString damaged =
        documentOf(sampleDesign(), kMe).replace(QStringLiteral("B~1~"), QStringLiteral("B~x~"));
    load(damaged);
    EXPECT_EQ(prompter.errors, QStringList{repository::damagedDocumentMessage});
    EXPECT_TRUE(screen->isClosed());
    EXPECT_FALSE(screen->bUpload->isEnabled());
}

TEST_F(SWFDesignerScreen, ALockedDesignHidesTheConfigurationAndItsCommands)
{
    // A protected design made by another user with an object password must hide the configuration
    // tab and disable upload, test run and saving a local copy.
    load(documentOf(sampleDesign(), kOther, true, QStringLiteral("objpw")));
    EXPECT_FALSE(configurationShown());
    EXPECT_FALSE(screen->bUpload->isEnabled());
    EXPECT_FALSE(screen->bTestRun->isEnabled());
    EXPECT_FALSE(screen->bSaveToLocal->isEnabled());
    // The object password shows the design again, but it is still not this user's to send.
    screen->bPasswordClick();
    screen->ePassword2->setText(QStringLiteral("objpw"));
    // The log size is taken before OK so the check below proves that unlocking with the object
    // password adds no log line.
    const auto linesBeforeView = logLines.size();
    screen->bOkClick();
    EXPECT_TRUE(configurationShown());
    EXPECT_FALSE(screen->bUpload->isEnabled());
    EXPECT_EQ(logLines.size(), linesBeforeView) << "viewing a design writes no log line";
}

TEST_F(SWFDesignerScreen, MenuButtonsEditTheTree)
{
    // Starts from an empty design so the first delete click meets an empty tree and only shows an
    // info message.
    load(documentOf(WebDesign{}, kMe));
    screen->Button3->click();
    EXPECT_EQ(prompter.infos.takeLast(), QStringLiteral("There are no items in the list!"));

    screen->bAddGroup->click();
    EXPECT_EQ(captions(), QStringList{QStringLiteral("NewMenu_0:0")});
    screen->bAddItem->click();
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("NewMenu_0:0"), QStringLiteral("NewMenu_1:1")}));
    // The item added under the selected group carries the 11-field item data list.
    EXPECT_EQ(screen->menuTree().data(screen->selectedItem()).size(), 11);

    // Set Data writes the panel into the selected item and renames it.
    screen->eMenu->setText(QStringLiteral("Orders"));
    // Choosing type 2 must show the Webgui panel, whose URL Set Data stores encoded in field 4
    // alongside the type "2" in field 0.
    screen->rb_type2->click();
    EXPECT_FALSE(screen->pWebgui->isHidden());
    screen->eWebgui->setText(QStringLiteral("http://sap/orders"));
    screen->bSet->click();
    EXPECT_EQ(screen->trMenu->currentItem()->text(0), QStringLiteral("Orders"));
    const QStringList data = screen->menuTree().data(screen->selectedItem());
    EXPECT_EQ(data.at(0), QStringLiteral("2"));
    EXPECT_EQ(data.at(4), base64(QStringLiteral("http://sap/orders")));

    // Traced through the tree rules: outdent moves Orders to the end of the top level, a second
    // outdent only informs, indent puts it back under NewMenu_0, move up lifts it out in front of
    // its parent, and move down swaps it back behind.
    screen->bOutDent->click();
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("NewMenu_0:0"), QStringLiteral("Orders:0")}));
    screen->bOutDent->click();
    EXPECT_EQ(prompter.infos.takeLast(), QStringLiteral("This item is already fully outdented!"));
    screen->bInDent->click();
    screen->bMoveUp->click();
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Orders:0"), QStringLiteral("NewMenu_0:0")}));
    screen->bMoveDown->click();
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("NewMenu_0:0"), QStringLiteral("Orders:0")}));

    // Deleting a group with children asks; No keeps everything.
    screen->bInDent->click();
    select(QStringLiteral("NewMenu_0"));
    prompter.yesNoAnswers.enqueue(false);
    screen->Button3->click();
    EXPECT_EQ(prompter.questions.takeLast(),
              QStringLiteral("There are items beneath the selected item. Delete them all?"));
    EXPECT_EQ(captions().size(), 2);
    screen->Button3->click();
    EXPECT_TRUE(captions().isEmpty());
    EXPECT_EQ(screen->trMenu->topLevelItemCount(), 0);
}

TEST_F(SWFDesignerScreen, TestRunUploadsTheDesignAndOpensIt)
{
    load(documentOf(sampleDesign(), kMe));
    // The title is changed without saving to show that a test run sends the screen's current
    // state.
    screen->eWebTitle->setText(QStringLiteral("Unsaved title"));
    transport.replyWith("ok");
    screen->bTestRunClick();
    screen->tasks().waitForDone();

    // The file ID is the encoded creator name joined to "_PORTAL" with an underscore, and the
    // address opened afterwards is the framework URL plus "?id=", the connection folder, a slash
    // and that ID.
    const QString id = base64(kMe + QStringLiteral("_PORTAL"));
    const gateway::HttpRequest &post = transport.requests.last();
    EXPECT_EQ(post.url, QStringLiteral("http://framework.test/qor/swf/01/lib/write_file_model.php"));
    const QUrlQuery fields = form(int(transport.requests.size()) - 1);
    EXPECT_EQ(field(fields, "qor_hostname"), QStringLiteral("my-pc"));
    EXPECT_EQ(field(fields, "qor_folder"), QStringLiteral("DEMO"));
    EXPECT_EQ(field(fields, "qor_file_name"), id);
    // What is sent is the screen as it stands, unsaved changes included.
    const format::WebDesignReading sent =
        format::readWebDesign(format::decodeBase64Passes(field(fields, "content"), 0));
    EXPECT_EQ(sent.design.title, QStringLiteral("Unsaved title"));

    const QString address = QStringLiteral("http://framework.test/qor/swf/01/?id=DEMO/") + id;
    EXPECT_EQ(opened, QStringList{address});
    const QStringList expectedLog{QStringLiteral("[SWF Designer] : Uploading Config to Report"),
                                  QStringLiteral("[SWF Designer] : Preparing file"),
                                  QStringLiteral("[SWF Designer] : ok"),
                                  QStringLiteral("[SWF Designer] : Upload Config Finished"),
                                  QStringLiteral("[SWF Designer] : Open Browser \"") + address + u'"'};
    // The last five log lines must appear in this order, the server's "ok" reply logged between
    // preparing the file and finishing.
    EXPECT_EQ(logLines.mid(logLines.size() - expectedLog.size()), expectedLog);
}

TEST_F(SWFDesignerScreen, AFailedUploadOrAnUnreachableFrameworkOpensNothing)
{
    load(documentOf(sampleDesign(), kMe));
    // A reply other than "ok" is logged as it stands.
    transport.replyWith("write failed");
    screen->bTestRunClick();
    screen->tasks().waitForDone();
    EXPECT_EQ(logLines.last(), QStringLiteral("[SWF Designer] : write failed"));

    // A transport failure must surface as a single error dialog, write no finished line and open
    // nothing, and must leave Test Run enabled for another try.
    transport.failNext(QStringLiteral("Could not connect"));
    screen->bTestRunClick();
    screen->tasks().waitForDone();
    EXPECT_EQ(prompter.errors, QStringList{QStringLiteral("Could not connect")});
    EXPECT_FALSE(logLines.contains(QStringLiteral("[SWF Designer] : Upload Config Finished")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(screen->bTestRun->isEnabled());
}

TEST_F(SWFDesignerScreen, LocalCopyRoundTripWithoutTheObjectPassword)
{
    load(documentOf(sampleDesign(), kMe, false, QStringLiteral("objpw")));
    QTemporaryDir dir;
    // The chosen path has no extension; the screen must add ".swf", start the file with a UTF-8
    // byte order mark and a header line ended by CRLF, and clear the group and other read
    // permissions.
    prompter.fileChoices.enqueue(dir.filePath(QStringLiteral("portal")));
    screen->bSaveToLocalClick();
    QFile file(dir.filePath(QStringLiteral("portal.swf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF[SWF-DESIGNER]\r\n"));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    // A fresh screen loads the copy: the file name field takes the base name without extension,
    // the QOR password and all four menu entries come back, and the object password field stays
    // empty.
    screen = std::make_unique<TfrmSWFDesigner1>(session);
    prompter.fileChoices.enqueue(file.fileName());
    screen->bLoadFromLocalClick();
    EXPECT_EQ(screen->eFileName->text(), QStringLiteral("portal"));
    EXPECT_EQ(screen->eQORPassword->text(), QStringLiteral("pässwort"));
    EXPECT_TRUE(screen->ePassword->text().isEmpty());
    EXPECT_EQ(screen->menuTree().count(), 4);
}

TEST_F(SWFDesignerScreen, UploadOfAQorAbapItemSendsItsSourceToThisFramework)
{
    load(documentOf(sampleDesign(), kMe));
    // Clearing the source name must stop the upload with an error before any request is made.
    select(QStringLiteral("D"));
    screen->eSourceName->clear();
    screen->bUploadSourceCodeClick();
    EXPECT_EQ(prompter.errors, QStringList{QStringLiteral("Source Name empty !!")});

    select(QStringLiteral("B"));
    repository::AbapSource source;
    source.source = QStringLiteral("REPORT zsales.\r\nWRITE 'x'.");
    source.selectionPage = QStringLiteral("<form></form>");
    // Two replies are queued in request order: first the stored ABAP source document, fetched
    // under the name "ZSALES.src", then the framework's "ok" for the write.
    transport.replyWith(
        repository::AbapSourceDocument::prepareFile(attributes(), stampBy(kMe), source).toUtf8());
    transport.replyWith("ok");
    const qsizetype before = transport.requests.size();
    screen->bUploadSourceCodeClick();
    screen->tasks().waitForDone();

    ASSERT_EQ(transport.requests.size(), before + 2);
    EXPECT_TRUE(QString::fromUtf8(transport.requests.at(before).body).contains(QStringLiteral("ZSALES.src")));
    EXPECT_EQ(transport.requests.last().url,
              QStringLiteral("http://framework.test/qor/swf/01/lib/write_file_model.php"));
    EXPECT_EQ(field(form(int(before) + 1), "qor_folder"), QStringLiteral("DEMO"));
    // After the upload, the design's framework URL must be saved into the session defaults.
    EXPECT_EQ(session.defaults().gvSWFURL, QStringLiteral("http://framework.test/qor/swf/01/"));
    EXPECT_EQ(logLines.last(), QStringLiteral("[SAP Source] : Finished"));
}

} // namespace
