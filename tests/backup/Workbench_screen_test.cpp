// The object workbench on the demo transfer text: tree, pages, search and hits.
#include "src/backup/TfrmSAPTools_ABAP_Editor1.h"
#include "src/ui/CodeEditor.h"
#include "src/ui/SourceFindDialog.h"
#include "src/ui/TextTableView.h"
#include "tests/support/SessionFixture.h"
#include "tests/support/TransferFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

// Every test starts from a fresh bench that has loaded the shared transfer fixture.
class Workbench : public ::testing::Test
{
protected:
    Workbench() { bench.loadABAPSource2(transferFixture()); }

    // The third-level node `name` under the second-level node `parent`.
    QTreeWidgetItem *node(const QString &parent, const QString &name) const
    {
        // Only the first top-level item is searched; the first group with a matching text is
        // scanned, and the first matching child is returned, or nullptr when none matches.
        QTreeWidgetItem *root = bench.trObjectTree->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i) {
            QTreeWidgetItem *child = root->child(i);
            if (child->text(0) != parent)
                continue;
            for (int j = 0; j < child->childCount(); ++j)
                if (child->child(j)->text(0) == name)
                    return child->child(j);
        }
        return nullptr;
    }

    test::SessionFixture fx;
    TfrmSAPTools_ABAP_Editor1 bench{fx.session};
};

TEST_F(Workbench, LoadShowsTreeMainSourceTitleAndAttributes)
{
    ASSERT_EQ(bench.trObjectTree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = bench.trObjectTree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("ZKIVO_DEMO"));
    EXPECT_TRUE(root->isExpanded());
    // The root holds the five group nodes that the tests below open: Includes, Screens, GUI
    // Status, GUI Title and Subroutines.
    EXPECT_EQ(root->childCount(), 5);
    EXPECT_TRUE(bench.mEditor->sourceText().startsWith(QStringLiteral("REPORT zkivo_demo.\r\n")));
    EXPECT_TRUE(bench.mEditor->isReadOnly());
    EXPECT_EQ(bench.ProgramTitle->text(), QStringLiteral("KIVO demo report"));
    EXPECT_EQ(bench.AttSUBC->currentText(), QStringLiteral("Executable Programs"));
    // Three rows are the header plus the fixture's two tables.
    EXPECT_EQ(bench.sgTables->table().rowCount(), 3);
    EXPECT_EQ(bench.sgTables->table().text(2, 1), QStringLiteral("One-field table"));
    // Parts that have nothing to show or do in a read-only view stay hidden or inactive.
    for (const char *hidden : {"pScreenTypeSetting", "pScreenElement"})
        EXPECT_TRUE(bench.findChild<QWidget *>(QLatin1String(hidden))->isHidden()) << hidden;
    for (const char *inactive : {"cbMultiSelect", "bCopy", "bPaste"})
        EXPECT_FALSE(bench.findChild<QWidget *>(QLatin1String(inactive))->isEnabled()) << inactive;
}

TEST_F(Workbench, ASecondTextLeavesNothingOfTheFirst)
{
    bench.loadABAPSource2(QStringLiteral("[SOURCE_CODE]\r\nZOTHER;WRITE 'x'.\r\n[END-SOURCE_CODE]\r\n"
                                         "[OBJECTTREE]\r\nZOTHER;1;ZOTHER;01\r\n[END-OBJECTTREE]\r\n"));
    ASSERT_EQ(bench.trObjectTree->topLevelItemCount(), 1);
    // ZOTHER's tree has no includes, screens or other groups, so its root gets no children.
    EXPECT_EQ(bench.trObjectTree->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(bench.objectTree().programList, QStringList{QStringLiteral("ZOTHER")});
    EXPECT_TRUE(bench.objectTree().screenList.isEmpty());
    EXPECT_EQ(bench.mEditor->sourceText(), QStringLiteral("WRITE 'x'.\r\n"));
    EXPECT_TRUE(bench.ProgramTitle->text().isEmpty());
    // The tables grid drops back to its header row, so no row from the first text is left.
    EXPECT_EQ(bench.sgTables->table().rowCount(), 1);

    // No tree at all: the previous program's source does not stay.
    bench.loadABAPSource2(QStringLiteral("[SOURCE_TITLE]\r\nZX;E;Only a title\r\n[END-SOURCE_TITLE]\r\n"));
    // A text without an OBJECTTREE section builds no root item at all.
    EXPECT_EQ(bench.trObjectTree->topLevelItemCount(), 0);
    EXPECT_TRUE(bench.mEditor->sourceText().isEmpty());
}

TEST_F(Workbench, TreeNodesOpenTheirPages)
{
    bench.trObjectTreeDblClick(node(QStringLiteral("Includes"), QStringLiteral("ZKIVO_DEMO_F01")));
    EXPECT_EQ(bench.pcObject->currentIndex(), TfrmSAPTools_ABAP_Editor1::SourcePage);
    EXPECT_TRUE(bench.mEditor->sourceText().startsWith(QStringLiteral("FORM show_text.")));
    // Opening an include also copies its name into eFind.
    EXPECT_EQ(bench.eFind->text(), QStringLiteral("ZKIVO_DEMO_F01"));

    bench.trObjectTreeDblClick(node(QStringLiteral("Screens"), QStringLiteral("0100")));
    EXPECT_EQ(bench.pcObject->currentIndex(), TfrmSAPTools_ABAP_Editor1::ScreenPage);
    EXPECT_EQ(bench.AttDYNNUMB->text(), QStringLiteral("0100"));
    EXPECT_EQ(bench.ScrDescription->text(), QStringLiteral("Main screen"));
    EXPECT_EQ(bench.ScrNextScreen->text(), QStringLiteral("0200"));
    EXPECT_TRUE(bench.mFlowLogic->sourceText().startsWith(QStringLiteral("PROCESS BEFORE OUTPUT.")));
    const TextTable &elements = bench.StringGrid1->table();
    // The element grid has 45 columns; its three rows are the header plus GV_TEXT and OK_CODE.
    EXPECT_EQ(elements.columnCount(), 45);
    EXPECT_EQ(elements.rowCount(), 3);
    EXPECT_EQ(elements.text(1, 1), QStringLiteral("GV_TEXT"));

    bench.trObjectTreeDblClick(node(QStringLiteral("GUI Status"), QStringLiteral("MAIN")));
    EXPECT_EQ(bench.pcObject->currentIndex(), TfrmSAPTools_ABAP_Editor1::StatusPage);
    EXPECT_EQ(bench.AttSTATUS->text(), QStringLiteral("MAIN"));
    // Three rows are the header plus the F3 and F12 keys of status MAIN.
    EXPECT_EQ(bench.StringGrid2->table().rowCount(), 3);
    EXPECT_EQ(bench.StringGrid2->table().text(1, 1), QStringLiteral("F3"));

    bench.trObjectTreeDblClick(node(QStringLiteral("GUI Title"), QStringLiteral("T01")));
    EXPECT_EQ(bench.pcObject->currentIndex(), TfrmSAPTools_ABAP_Editor1::TitlePage);
    EXPECT_EQ(bench.StringGrid3->table().rowCount(), 2);
    EXPECT_EQ(bench.StringGrid3->table().text(1, 2), QStringLiteral("Demo title"));

    // A subroutine is found by the search and its first hit opened.
    bench.trObjectTreeDblClick(node(QStringLiteral("Subroutines"), QStringLiteral("SHOW_TEXT")));
    EXPECT_EQ(bench.pcObject->currentIndex(), TfrmSAPTools_ABAP_Editor1::SourcePage);
    // A subroutine node has no page of its own; it runs a search and opens the first hit, the FORM
    // line.
    EXPECT_EQ(bench.mEditor->selectedText(), QStringLiteral("FORM show_text."));

    // Any other node shows the main program again.
    bench.trObjectTreeDblClick(bench.trObjectTree->topLevelItem(0)->child(0));
    EXPECT_TRUE(bench.mEditor->sourceText().startsWith(QStringLiteral("REPORT zkivo_demo.")));
}

TEST_F(Workbench, SearchListsHitsAndAHitOpensItsLine)
{
    // Spaces around the word and its case do not matter to the search.
    bench.SearchText(QStringLiteral(" data gv_text "));
    const TextTable &hits = bench.sgFindResult->table();
    // One hit plus the header row.
    ASSERT_EQ(hits.rowCount(), 2);
    EXPECT_EQ(hits.rowTexts(0), (QStringList{QStringLiteral("Line"), QStringLiteral("ID"),
                                             QStringLiteral("Object"), QStringLiteral("Text")}));
    // The word is on the include's first line: line 0.
    EXPECT_EQ(hits.rowTexts(1),
              (QStringList{QStringLiteral("0"), QStringLiteral("Source Code"),
                           QStringLiteral("ZKIVO_DEMO_TOP"), QStringLiteral("DATA gv_text TYPE string.")}));
    EXPECT_TRUE(bench.pFindResult->isExpanded());

    // Clicking row 0, the header, leaves the editor unchanged.
    bench.sgFindResultClick(0); // the header does nothing
    bench.sgFindResultClick(1);
    EXPECT_EQ(bench.mEditor->selectedText(), QStringLiteral("DATA gv_text TYPE string."));

    bench.SearchText(QStringLiteral("user_command"));
    ASSERT_EQ(bench.sgFindResult->table().rowCount(), 2);
    bench.sgFindResultClick(1);
    // A flow-logic hit switches to the screen page and its tab 2, then selects the line there.
    EXPECT_EQ(bench.pcObject->currentIndex(), TfrmSAPTools_ABAP_Editor1::ScreenPage);
    EXPECT_EQ(bench.pcScreen->currentIndex(), 2);
    EXPECT_EQ(bench.mFlowLogic->selectedText(), QStringLiteral("  MODULE user_command_0100."));
}

TEST_F(Workbench, ATableShowsItsFieldsAndIsSearched)
{
    // Row 2 of the tables grid is ZKIVO_T2.
    bench.sgTablesClick(2); // ZKIVO_T2: one field line
    const TextTable &fields = bench.sgTablesDetail->table();
    // One field line plus the header row.
    ASSERT_EQ(fields.rowCount(), 2);
    EXPECT_EQ(fields.text(1, 0), QStringLiteral("1"));
    EXPECT_EQ(fields.text(1, 1), QStringLiteral("KEY"));
    // Clicking a table puts its name into eFind, ready for a search.
    EXPECT_EQ(bench.eFind->text(), QStringLiteral("ZKIVO_T2"));
}

TEST_F(Workbench, CtrlFFindsInTheViewItWasPressedIn)
{
    // The bench has to be shown and active, or focus and the Ctrl+F shortcut never reach the
    // editors.
    bench.show();
    QApplication::setActiveWindow(&bench);
    SourceFindDialog &find = *bench.FindDialog1;
    const auto step = [&](const QString &word) {
        find.eFindText->setText(word);
        find.bFindNext->click();
    };

    bench.mEditor->setFocus();
    QTest::keyClick(bench.mEditor, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(find.isVisible());
    // The find dialog is attached to whichever editor had focus when Ctrl+F was pressed.
    EXPECT_EQ(find.editor(), bench.mEditor);
    // Case ignored; the next search goes on after the hit; past the last one it says so.
    step(QStringLiteral("ZKIVO_DEMO_"));
    EXPECT_EQ(bench.mEditor->selectedText(), QStringLiteral("zkivo_demo_"));
    EXPECT_EQ(bench.mEditor->caretLine(), 2);
    step(QStringLiteral("ZKIVO_DEMO_"));
    EXPECT_EQ(bench.mEditor->caretLine(), 3);
    step(QStringLiteral("ZKIVO_DEMO_"));
    EXPECT_EQ(fx.prompter.errors,
              QStringList{QStringLiteral("There are no further occurences of \"ZKIVO_DEMO_\" in Memo1.")});

    // Ctrl+F in the flow logic searches the flow logic, from its top.
    bench.GenerateScreen(QStringLiteral("0100"));
    bench.pcObject->setCurrentIndex(TfrmSAPTools_ABAP_Editor1::ScreenPage);
    bench.pcScreen->setCurrentIndex(2);
    bench.mFlowLogic->setFocus();
    QTest::keyClick(bench.mFlowLogic, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(find.editor(), bench.mFlowLogic);
    step(QStringLiteral("module"));
    // A fresh Ctrl+F searches the flow logic from its start, and the first "module" is found here.
    EXPECT_EQ(bench.mFlowLogic->caretLine(), 2);
    // Ctrl+F again starts at the top: a miss there is "not found", not "no further".
    QTest::keyClick(bench.mFlowLogic, Qt::Key_F, Qt::ControlModifier);
    step(QStringLiteral("zkivo_demo_top"));
    // Searching from the top and missing gives "Could not find", not the "no further occurences"
    // text seen after earlier hits.
    EXPECT_EQ(fx.prompter.errors.last(), QStringLiteral("Could not find \"zkivo_demo_top\" in Text."));
}

} // namespace
