#pragma once

#include "src/backup/AbapObject.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kivo {

class CodeEditor;
class Session;
class SourceFindDialog;
class TextTableView;

// A header button that shows or hides the widget below it.
class CollapsiblePanel final : public QWidget
{
    Q_OBJECT

public:
    CollapsiblePanel(const QString &title, QWidget *content, QWidget *parent = nullptr);
    bool isExpanded() const;
    void setExpanded(bool expanded);

private:
    QPushButton *m_header;
    QWidget *m_content;
    QString m_title;
};

// "ABAP Editor": everything one transfer text holds, read-only — the object tree, the sources
// of the program, its includes and function modules, the attributes, the screens, GUI statuses
// and titles, the dictionary tables, and a keyword search over sources and flow logic. It is
// no tool of its own: the backup screen and the backup browser each embed one in their "ABAP
// Program" area and fill it with loadABAPSource2.
class TfrmSAPTools_ABAP_Editor1 final : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmSAPTools_ABAP_Editor1(Session &session, QWidget *parent = nullptr);

    // --- widgets --------------------------------------------------------------------------
    QTreeWidget *trObjectTree = nullptr;
    CollapsiblePanel *pTitles = nullptr;
    CollapsiblePanel *pAttributes = nullptr;
    QLineEdit *ProgramTitle = nullptr;
    QLineEdit *AttRLOAD = nullptr;
    QLineEdit *AttCDAT = nullptr;
    QLineEdit *AttCNAM = nullptr;
    QLineEdit *AttUDAT = nullptr;
    QLineEdit *AttUNAM = nullptr;
    QComboBox *AttSUBC = nullptr;
    QComboBox *AttRSTAT = nullptr;
    QLineEdit *AttSECU = nullptr;
    QLineEdit *AttDEVCLASS = nullptr;
    QLineEdit *AttLDBNAME = nullptr;
    QLineEdit *AttTYPE = nullptr;
    QCheckBox *AttEDTX = nullptr;
    QCheckBox *AttUCCHECK = nullptr;
    QCheckBox *AttFIXPT = nullptr;
    QCheckBox *AttSTARTUP = nullptr;
    QTabWidget *pcObject = nullptr; // "Source Code", "Screen", "GUI Status", "GUI Title", "ABAP Dictionary"
    CodeEditor *mEditor = nullptr;
    QLabel *StatusPanel0 = nullptr;
    QLineEdit *AttDYNNUMB = nullptr;
    QTabWidget *pcScreen = nullptr; // "Attributes", "Element List", "Flow Logic"
    QLineEdit *ScrDescription = nullptr;
    QLineEdit *ScrLanguage = nullptr;
    QLineEdit *ScrLastChanged = nullptr;
    QLineEdit *ScrNextScreen = nullptr;
    QLineEdit *ScrCursorPosition = nullptr;
    QLineEdit *ScrScreenGroup = nullptr;
    QLineEdit *ScrLinesColumns = nullptr;
    QLineEdit *ScrMaintenance = nullptr;
    QGroupBox *pScreenTypeSetting = nullptr; // hidden
    TextTableView *StringGrid1 = nullptr;
    QGroupBox *pScreenElement = nullptr; // hidden
    CodeEditor *mFlowLogic = nullptr;
    QLineEdit *AttSTATUS = nullptr;
    TextTableView *StringGrid2 = nullptr;
    QLineEdit *AttTITLE = nullptr;
    TextTableView *StringGrid3 = nullptr;
    TextTableView *sgTables = nullptr;
    TextTableView *sgTablesDetail = nullptr;
    QCheckBox *cbMultiSelect = nullptr; // inactive, as are Copy and Paste
    QPushButton *bCopy = nullptr;
    QPushButton *bPaste = nullptr;
    CollapsiblePanel *pFindResult = nullptr;
    TextTableView *sgFindResult = nullptr;
    QLineEdit *eFind = nullptr;
    QPushButton *bFind = nullptr;
    QCheckBox *cbZYProgram = nullptr;
    SourceFindDialog *FindDialog1 = nullptr; // Ctrl+F in either source view

    // --- state ----------------------------------------------------------------------------
    const format::TransferText &transferText() const { return m_text; }
    const backup::ObjectTree &objectTree() const { return m_tree; }
    QString gvProgname() const { return m_tree.progname; }

    // --- operations -------------------------------------------------------------------------
    // Fills every section from a transfer text and builds the view.
    void loadABAPSource2(const QString &text);
    void loadABAPObject();
    void trObjectTreeDblClick(QTreeWidgetItem *node);
    void SearchText(const QString &word);
    // Opens the hit of a result row; rows without a line number (the header) do nothing.
    void sgFindResultClick(int row);
    void sgTablesClick(int row);
    void GenerateScreen(const QString &screen);
    void GenerateStatus(const QString &statusName);
    void GenerateTitle(const QString &titleName);
    void bFindClick();

    // The page names of pcObject.
    enum Page { SourcePage, ScreenPage, StatusPage, TitlePage, DictionaryPage };

private:
    QWidget *buildTitles();
    QWidget *buildAttributes();
    QWidget *buildSourcePage();
    QWidget *buildScreenPage();
    QWidget *buildGridPage(const char *fieldName, QLineEdit *&field, const char *gridName,
                           TextTableView *&grid);
    QWidget *buildDictionaryPage();
    QWidget *buildFindResult();
    QTreeWidgetItem *addTreeNode(QTreeWidgetItem *parent, const QString &text);
    void showSource(const QString &progname);
    void showAttributes(const QStringList &fields, bool chosenInclude);
    void showMainProgram();
    // Searches the node's text; with a hit, opens the first row.
    void searchAndOpenFirst(const QString &text);
    void showCaret(int line, int column);
    CodeEditor *sourceView(QWidget *parent, const char *name);
    double scale() const;

    Session &m_session;
    format::TransferText m_text;
    backup::ObjectTree m_tree;
};

} // namespace kivo
