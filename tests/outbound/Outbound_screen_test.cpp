/*
 * Drives the SAP-to-database outbound screen and its step-list, mapping and structure dialogs
 * through a ScreenFixture. The fixture's transport takes queued replies and records each request
 * body, and its prompter records questions, messages and errors. Each modal dialog is handed to a
 * runModal hook, where the test clicks its buttons, so the opener reads the dialog's result once
 * the hook returns. Loads and saves run as background tasks, so every check of their outcome comes
 * after tasks().waitForDone(). Replies are queued before the action that uses them, one per
 * request, in the order the requests go out.
 */
#include "src/outbound/FlowPicture.h"
#include "src/outbound/TfrmETLData_Structure1.h"
#include "src/outbound/TfrmETLList.h"
#include "src/outbound/TfrmETLMapping1.h"
#include "src/outbound/TfrmSAPOutbound1.h"
#include "src/repository/OutboundDocument.h"
#include "src/shell/CommandTable.h"
#include "src/tools/ToolRegistry.h"
#include "src/ui/TextTableView.h"
#include "tests/connections/ScreenFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace kivo;
using namespace kivo::test;

namespace {

// Renders each table row as its cell texts joined by '|', dropping the first cell. The header row
// counts as a row, so an empty list dialog yields exactly one line, e.g. Connection|SAP Logic.
QStringList gridRows(const TextTableView *grid)
{
    QStringList rows;
    for (int r = 0; r < grid->table().rowCount(); ++r)
        rows << grid->table().rowTexts(r).mid(1).join(u'|');
    return rows;
}

// Gives one entry per list. The mapping line quotes the source and target steps and ends each with
// a tilde, the shape TfrmETLMapping1 writes on Ok. The detail line is a marker that must survive a
// reset and a save.
repository::OutboundDefinition sampleDefinition()
{
    repository::OutboundDefinition d;
    d.source = {QStringLiteral("DEMO_SAP~ZETL_ORDERS~")};
    d.target = {QStringLiteral("DEMO_DB~INSERT_ORDERS~")};
    d.structure = {QStringLiteral("VBELN CHAR 10")};
    d.mapping = {QStringLiteral("\"DEMO_SAP~ZETL_ORDERS~\"~\"DEMO_DB~INSERT_ORDERS~\"~")};
    d.mappingDetail = {QStringLiteral("kept")};
    return d;
}

// Shows the screen at a fixed size with the fixture's repository dialogs, since the flow panel's
// position and the key shortcuts are checked against a real, visible window.
class OutboundScreen : public ScreenFixture
{
protected:
    OutboundScreen()
    {
        screen.setRepositoryDialogs(&dialogs);
        screen.resize(1100, 700);
        screen.show();
    }
    // Queues a download reply holding a full outbound document stamped by the given creator; the
    // creator decides whether the loaded definition is locked for the current user.
    void replyWithDefinition(const QString &creator,
                             const repository::OutboundDefinition &d = sampleDefinition())
    {
        transport.replyWith(
            repository::OutboundDocument::prepareFile(attributes(), stampBy(creator), d).toUtf8());
    }
    // Built from the fixture's session, which exists already because base classes are constructed
    // before members.
    TfrmSAPOutbound1 screen{session};
};

TEST_F(OutboundScreen, ANewScreenDefinesAFlowThatSaveStores)
{
    EXPECT_EQ(screen.PageControl1->tabText(screen.PageControl1->currentIndex()),
              QStringLiteral("Configuration"));
    EXPECT_TRUE(screen.pFLow->isEnabled());
    EXPECT_FALSE(screen.bTestRun->isEnabled());
    EXPECT_EQ(screen.bSourceLogic->text(), QStringLiteral("Extract Logic"));
    EXPECT_EQ(screen.bTargetLogic->text(), QStringLiteral("Load Data"));
    EXPECT_EQ(screen.JvImage4->text(), QStringLiteral("Services"));
    // Centred, 100 pixels above the middle.
    QWidget *page = screen.pFLow->parentWidget();
    // A one-pixel tolerance absorbs the rounding of the integer halves.
    EXPECT_LE(std::abs(screen.pFLow->geometry().center().x() - page->width() / 2), 1);
    EXPECT_LE(std::abs(screen.pFLow->geometry().center().y() - (page->height() / 2 - 100)), 1);

    // Extract Logic: Add picks a connection, "..." a source, Set Data writes them, Ok keeps them.
    screen.runModal = [](QDialog &d) {
        // The hook receives whatever dialog the button opened; the reference cast throws
        // std::bad_cast if the source button opened another list type.
        auto &list = dynamic_cast<TfrmETLList_SAP1 &>(d);
        EXPECT_EQ(list.windowTitle(), QStringLiteral("SAP ABAP List"));
        QStringList asked;
        // The pickers stand in for the interactive choosers and record their arguments, so the
        // calls can be checked: Add asks for a connection in the private location, and the source
        // button browses a locked folder.
        list.connectionPicker = [&](const QString &location, const QString &view) {
            asked << location + u' ' + view;
            return QStringLiteral("DEMO_SAP");
        };
        list.objectPicker = [&](const repository::BrowseRequest &r) {
            asked << r.folder + (r.lockLocation ? QStringLiteral(" locked") : QString()) +
                         (r.ownObjectsOnly ? QStringLiteral(" own") : QString());
            return repository::ObjectChoice{QStringLiteral("ZETL_ORDERS"), r.location};
        };
        list.bAddClick();
        list.bOpenSourceClick();
        list.bSetDataClick();
        // Only two calls are recorded, so Set Data asks for nothing more.
        EXPECT_EQ(asked, (QStringList{QStringLiteral("private SAP"), QStringLiteral("sap\\source locked")}));
        list.bOkClick();
    };
    // click() runs the hook synchronously, so giSource is already updated when it returns.
    screen.bSourceLogic->click();
    EXPECT_EQ(screen.giSource, QStringList{QStringLiteral("DEMO_SAP~ZETL_ORDERS~")});

    // Cancel hands back what the dialog was given.
    screen.runModal = [](QDialog &d) {
        auto &list = dynamic_cast<TfrmETLList_SQL1 &>(d);
        EXPECT_EQ(list.windowTitle(), QStringLiteral("SQL Statement List"));
        list.connectionPicker = [](const QString &, const QString &view) {
            EXPECT_EQ(view, QStringLiteral("SQL"));
            return QStringLiteral("DEMO_DB");
        };
        list.bAddClick();
        list.bSetDataClick();
        list.bCancelClick();
    };
    // Calls the slot directly; Cancel restores the empty list the dialog was given, even after Add
    // and Set Data wrote a row.
    screen.bTargetLogicClick();
    EXPECT_TRUE(screen.giTarget.isEmpty());

    screen.eFileName->setText(QStringLiteral("ORDERS_TO_DB"));
    // A save sends two requests: an existence check, answered empty for a new file, then the
    // upload.
    transport.replyWith("");           // check: a new file
    transport.replyWith("File saved"); // upload
    // The Save button is disabled on a new, untouched screen.
    EXPECT_FALSE(screen.bSave->isEnabled());
    QTest::keyClick(screen.eFileName, Qt::Key_S, Qt::ControlModifier); // a new object: the key saves
    screen.tasks().waitForDone();
    ASSERT_GE(transport.requests.size(), 2);
    // Request 1 is the upload. Its body starts with the target folder and file name, followed by
    // the document, all with CR LF line ends.
    const QString upload = QString::fromUtf8(transport.requests.at(1).body);
    EXPECT_TRUE(upload.startsWith(
        QStringLiteral("qor_data/qor_file_upload-private/DEMO\r\netl\r\nORDERS_TO_DB.etl\r\n"
                       "[OUTBOUND]\r\nSAP-DB\r\n[ATTRIBUTES]")))
        << upload.toStdString();
    // The target section is written empty because the Cancel above discarded its row.
    EXPECT_TRUE(upload.contains(QStringLiteral("[ETL-SOURCE]\r\nDEMO_SAP~ZETL_ORDERS~\r\n[END-ETL-SOURCE]\r\n"
                                               "[ETL-TARGET]\r\n[END-ETL-TARGET]\r\n")));
}

TEST_F(OutboundScreen, LoadFillsTheListsResetKeepsTheMappingsAndTheDetailIsWrittenBack)
{
    replyWithDefinition(kMe);
    screen.eFileName->setText(QStringLiteral("ORDERS_TO_DB"));
    // The name field and gvFilenameLast hold the same name, which is the condition under which the
    // reset below keeps the attributes.
    screen.gvFilenameLast = QStringLiteral("ORDERS_TO_DB");
    screen.loadData(QStringLiteral("ORDERS_TO_DB"), false); // the flag is ignored
    // The download runs off the user-interface thread; the screen shows it is waiting.
    EXPECT_TRUE(screen.findChild<QWidget *>(QStringLiteral("pBusy"))->isVisible());
    // The flow panel stays disabled while the download runs and is enabled again once the task
    // finishes.
    EXPECT_FALSE(screen.pFLow->isEnabled());
    screen.tasks().waitForDone();
    // The definition read back equals the one written, field by field, mapping detail included.
    EXPECT_EQ(screen.definition(), sampleDefinition());
    EXPECT_TRUE(screen.pFLow->isEnabled());
    EXPECT_FALSE(screen.bTestRun->isEnabled());

    // The reset asks a confirmation question naming the file. It then clears source, target and
    // structure but keeps the mapping list.
    screen.bDelete->click();
    EXPECT_EQ(prompter.questions.last(), QStringLiteral("Erase connection \"ORDERS_TO_DB\" ? (Not File)"));
    EXPECT_TRUE(screen.giSource.isEmpty());
    EXPECT_TRUE(screen.giTarget.isEmpty());
    EXPECT_TRUE(screen.giStructure.isEmpty());
    EXPECT_EQ(screen.giMapping, sampleDefinition().mapping);
    EXPECT_EQ(screen.eDescription->text(), QStringLiteral("demo")); // same name: attributes kept

    // The existence reply names the current user as creator, so the upload goes ahead. Request 0
    // was the load and request 1 the check, so request 2 is the upload.
    transport.replyWith("File exist~x~" + kMe.toUtf8());
    transport.replyWith("File saved");
    screen.bSave->click();
    screen.tasks().waitForDone();
    // The detail kept from the load is written back between the mapping section and the
    // background-job section, which closes the document.
    EXPECT_TRUE(
        QString::fromUtf8(transport.requests.at(2).body)
            .contains(QStringLiteral("[ETL-MAPPING-DETAIL]\r\nkept\r\n[END-ETL-MAPPING-DETAIL]\r\n"
                                     "[BACKGROUND-JOB]\r\n[END-BACKGROUND-JOB]\r\n[END-OUTBOUND]\r\n")));
}

TEST_F(OutboundScreen, LocksEmptyAndDamagedDocuments)
{
    // Another user's public definition: locked, the flow cannot be edited, reset does nothing.
    screen.gvLocation = QStringLiteral("public");
    // The document is created by another user and loaded from the public location, which the
    // access rules lock.
    replyWithDefinition(kOther);
    screen.eFileName->setText(QStringLiteral("THEIRS"));
    screen.loadData(QStringLiteral("THEIRS"), true);
    screen.tasks().waitForDone();
    EXPECT_EQ(screen.lbInfo->text(), QStringLiteral("Protected"));
    EXPECT_FALSE(screen.pFLow->isEnabled());
    EXPECT_FALSE(screen.bTestRun->isEnabled());
    // Ctrl+D, the reset shortcut, asks no question while the document is locked, and the source
    // list keeps the loaded entry.
    QTest::keyClick(screen.pMain(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(prompter.questions.isEmpty());
    EXPECT_EQ(screen.giSource, sampleDefinition().source);

    // Nothing stored under the name: the lists keep what they held.
    screen.gvLocation = QStringLiteral("private");
    // An empty reply means nothing is stored: the load shows a message, leaves the lists as they
    // were and keeps the flow panel disabled.
    transport.replyWith("");
    screen.loadData(QStringLiteral("GONE"), true);
    screen.tasks().waitForDone();
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("File is emty !!"));
    EXPECT_EQ(screen.giSource, sampleDefinition().source);
    EXPECT_FALSE(screen.pFLow->isEnabled());

    // The fourth attribute line, the protect flag, holds a word that is no flag. The document is
    // damaged, so the screen reports an error and closes itself.
    transport.replyWith(
        QByteArray("[OUTBOUND]\r\nSAP-DB\r\n[ATTRIBUTES]\r\nOthers\r\n\r\n\r\nmaybe\r\n\r\n\r\n\r\n\r\n"
                   "\r\n\r\n\r\n[END-ATTRIBUTES]\r\n[END-OUTBOUND]\r\n"));
    screen.loadData(QStringLiteral("BROKEN"), true);
    screen.tasks().waitForDone();
    EXPECT_EQ(prompter.errors.last(), QStringLiteral("File Error !!\r\nPlease contact support."));
    EXPECT_TRUE(screen.isClosed());
}

// Uses the same fixture without a screen: each test builds its dialogs directly on the session.
class OutboundDialogs : public ScreenFixture
{
};

TEST_F(OutboundDialogs, StepListRowsDeletingClickingAndPickerMode)
{
    TfrmETLList_SAP1 list(session);
    // An empty list still shows its header row, and Ok on it yields no lines.
    list.loadData({});
    EXPECT_EQ(gridRows(list.sg0), QStringList{QStringLiteral("Connection|SAP Logic")});
    list.bOkClick();
    EXPECT_TRUE(list.resultLines().isEmpty());

    list.loadData({QStringLiteral("A~ZA~"), QStringLiteral("B~ZB~")});
    // Loading selects the first data row, which is table row 1 because row 0 is the header.
    EXPECT_EQ(list.sg0->currentTableRow(), 1);
    // A click splits the row's tilde line into the edit fields: B~ZB~ gives connection B and
    // source ZB.
    list.sg0Click(2);
    EXPECT_EQ(list.eConnection->text(), QStringLiteral("B"));
    EXPECT_EQ(list.eSourceName->text(), QStringLiteral("ZB"));
    EXPECT_EQ(list.selection(), QStringLiteral("B~ZB~"));
    // Two deletes remove both rows and leave the header; Cancel then hands back the list as
    // loaded.
    list.bDeleteClick();
    list.bDeleteClick();
    EXPECT_EQ(gridRows(list.sg0), QStringList{QStringLiteral("Connection|SAP Logic")});
    list.bCancelClick();
    EXPECT_EQ(list.resultLines(), (QStringList{QStringLiteral("A~ZA~"), QStringLiteral("B~ZB~")}));

    // An added row left empty gives "~~"; a picker cancelled leaves the connection empty.
    list.connectionPicker = [](const QString &, const QString &) { return QString(); };
    list.loadData({QStringLiteral("A~ZA~")});
    list.bAddClick();
    list.bOkClick();
    // The added row keeps its two empty fields, so its line is just the two closing tildes.
    EXPECT_EQ(list.resultLines(), (QStringList{QStringLiteral("A~ZA~"), QStringLiteral("~~")}));

    TfrmETLList_SQL1 picker(session);
    // In select mode the list is a chooser: the editing buttons are hidden, Ok stays, and a double
    // click accepts the row and closes the dialog.
    picker.gvMode = QStringLiteral("select");
    picker.loadData({QStringLiteral("DB~INS~")});
    // Shown first, because isVisible reports false for every child of a hidden window.
    picker.show();
    EXPECT_FALSE(picker.bAdd->isVisible());
    EXPECT_FALSE(picker.bDelete->isVisible());
    EXPECT_FALSE(picker.bSetData->isVisible());
    EXPECT_TRUE(picker.bOk->isVisible());
    EXPECT_EQ(gridRows(picker.sg0).value(0), QStringLiteral("Connection|SQL Logic"));
    picker.sg0DblClick(1);
    EXPECT_EQ(picker.result(), int(QDialog::Accepted));
    EXPECT_EQ(picker.selection(), QStringLiteral("DB~INS~"));
    EXPECT_FALSE(picker.isVisible());
}

TEST_F(OutboundDialogs, EnterInTheGridTakesTheRowAndNeverAddsOne)
{
    // The grid has the focus when a dialog opens; Enter there once added a row and opened the
    // connection picker.
    TfrmETLList_SQL1 picker(session);
    picker.gvMode = QStringLiteral("select");
    picker.connectionPicker = [](const QString &, const QString &) {
        ADD_FAILURE() << "Enter must not add a row";
        return QString();
    };
    picker.loadData({QStringLiteral("DB~INS~"), QStringLiteral("DB~UPD~")});
    picker.show();
    // Key events need an active window; the grid holds the focus when it opens, as the next check
    // confirms.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    EXPECT_EQ(picker.focusWidget(), picker.sg0);
    // Down moves from row 1 to row 2, so Return accepts the second entry.
    QTest::keyClick(picker.sg0, Qt::Key_Down);
    QTest::keyClick(picker.sg0, Qt::Key_Return);
    EXPECT_EQ(picker.result(), int(QDialog::Accepted));
    EXPECT_EQ(picker.selection(), QStringLiteral("DB~UPD~"));

    TfrmETLMapping1 mapping(session);
    mapping.runModal = [](QDialog &) { ADD_FAILURE() << "Enter must not run a picker"; };
    mapping.loadData({QStringLiteral("A~B~")});
    mapping.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mapping));
    // Return accepts the dialog with the one loaded line unchanged.
    QTest::keyClick(mapping.sg0, Qt::Key_Return);
    EXPECT_EQ(mapping.result(), int(QDialog::Accepted));
    EXPECT_EQ(mapping.resultLines().size(), 1);
}

TEST_F(OutboundDialogs, MappingPicksFromTheStepListsAndKeepsBothStepsWhole)
{
    TfrmETLMapping1 mapping(session);
    mapping.gvMode = QStringLiteral("SAP-DB");
    mapping.giSource = {QStringLiteral("DEMO_SAP~ZETL_ORDERS~")};
    mapping.giTarget = {QStringLiteral("DEMO_DB~INSERT_ORDERS~")};
    const QStringList given = {QStringLiteral("OLD~ZOLD~~DB~OLD~~")};
    // A stored line holds source and target back to back; loadData shows them in two columns, each
    // step keeping its own closing tilde, e.g. OLD~ZOLD~~DB~OLD~~ gives OLD~ZOLD~ and DB~OLD~.
    mapping.loadData(given);
    EXPECT_EQ(gridRows(mapping.sg0),
              (QStringList{QStringLiteral("Source|Target"), QStringLiteral("OLD~ZOLD~|DB~OLD~")}));

    QStringList shown;
    bool clickFirst = true;
    // Each picker is a TfrmETLList opened in select mode; its title shows which step list it
    // offers.
    mapping.runModal = [&](QDialog &d) {
        auto &picker = dynamic_cast<TfrmETLList &>(d);
        shown << picker.windowTitle() + u' ' + picker.gvMode;
        if (clickFirst)
            picker.sg0Click(1);
        picker.bCancelClick(); // the caller takes what was clicked
    };
    // Add opens the source picker on giSource, and clicking row 1 puts the whole step line into
    // eSource.
    mapping.bAdd->click(); // runs the source picker
    EXPECT_EQ(mapping.eSource->text(), QStringLiteral("DEMO_SAP~ZETL_ORDERS~"));
    clickFirst = false;
    mapping.bSelect2Click(); // cancelled before any click: the field is emptied
    EXPECT_TRUE(mapping.eTarget->text().isEmpty());
    clickFirst = true;
    mapping.bSelect2->click();
    EXPECT_EQ(mapping.eTarget->text(), QStringLiteral("DEMO_DB~INSERT_ORDERS~"));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("SAP ABAP List select"),
                                  QStringLiteral("SQL Statement List select"),
                                  QStringLiteral("SQL Statement List select")}));
    // Set Data appends the filled source and target as a new row.
    mapping.bSetData->click();

    // The other direction offers no pickers.
    mapping.gvMode = QStringLiteral("DB-SAP");
    // In DB-SAP mode the select buttons open nothing, so the count of picker titles stays at
    // three.
    mapping.bSelect1Click();
    EXPECT_EQ(shown.size(), 3);

    // Cancel hands back the given lines; Ok then writes every row, the old one first.
    mapping.bCancel->click();
    EXPECT_EQ(mapping.resultLines(), given);
    mapping.bOk->click();
    // Each row becomes "source"~"target"~, with both steps quoted whole so that their own tildes
    // stay inside the quotes.
    EXPECT_EQ(mapping.resultLines(),
              (QStringList{QStringLiteral("\"OLD~ZOLD~\"~\"DB~OLD~\"~"),
                           QStringLiteral("\"DEMO_SAP~ZETL_ORDERS~\"~\"DEMO_DB~INSERT_ORDERS~\"~")}));

    // The field-mapping area is laid out and idle.
    EXPECT_EQ(gridRows(mapping.sgTargetFields).value(0),
              QStringLiteral("Key|SQL-Field|Data Type|Length|Function|Value 1|Value 2|Value 3"));
    // Defaults of the field-mapping controls: first process type, a batch size of one, Copy
    // disabled, and the first function listed.
    EXPECT_EQ(mapping.cbProcessType->currentText(), QStringLiteral("Delete->Insert"));
    EXPECT_EQ(mapping.eDataPerBatch->value(), 1);
    EXPECT_FALSE(mapping.bCopy->isEnabled());
    EXPECT_EQ(mapping.lbFunctions->item(0)->text(), QStringLiteral("counterkey\t"));
}

TEST_F(OutboundDialogs, StructureDropsBlankLinesOnOkOnly)
{
    TfrmETLData_Structure1 structure;
    // Cancel returns the text as loaded. Ok drops the blank lines and ends each line with CR LF,
    // so VBELN, two blank lines and NETWR become two lines.
    structure.loadData(QStringLiteral("VBELN\r\n"));
    structure.mStructure->setPlainText(QStringLiteral("VBELN\n\n\nNETWR\n"));
    structure.bCancelClick();
    EXPECT_EQ(structure.resultText(), QStringLiteral("VBELN\r\n"));
    structure.bOkClick();
    EXPECT_EQ(structure.resultText(), QStringLiteral("VBELN\r\nNETWR\r\n"));
}

TEST_F(OutboundDialogs, TheMenuCommandOpensTheScreenAndSaysItIsUnfinished)
{
    CommandTable table;
    // registerTools fills the command table, and the entry found by its command name creates the
    // outbound screen.
    registerTools(table);
    const ToolEntry *entry = table.find(QStringLiteral("ETL_SAP_TO_DB"));
    ASSERT_NE(entry, nullptr);
    std::unique_ptr<ToolScreen> screen(entry->create(session, nullptr));
    ASSERT_NE(dynamic_cast<TfrmSAPOutbound1 *>(screen.get()), nullptr);
    // afterOpen runs once the screen exists and posts exactly one message to the prompter.
    entry->afterOpen(*screen);
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Under Developement")});
}

} // namespace
