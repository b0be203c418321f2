#pragma once

#include "src/format/WebDesignDocument.h"
#include "src/repository/TfrmEditorBase.h"
#include "src/webdesigner/MenuTree.h"

#include <QTreeWidget>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace kivo {

class CodeEditor;

// The menu tree's view: a drop asks the screen to move the item instead of moving it itself,
// so that the tree logic decides what a drop does.
class MenuTreeWidget final : public QTreeWidget
{
    Q_OBJECT

public:
    explicit MenuTreeWidget(QWidget *parent = nullptr);

signals:
    void dropRequested(webdesigner::MenuNodeId dragged, webdesigner::MenuNodeId target,
                       webdesigner::MenuDrop where);

protected:
    void dropEvent(QDropEvent *event) override;
};

// "SWF Designer": a web framework design, with its framework address, SAP connection, default
// gateway access, web attributes, menu tree and home and login pages. Upload Design sends it to
// the framework, Test Run also opens it in the browser; a QOR ABAP item's Upload sends its ABAP
// source's report page there.
class TfrmSWFDesigner1 final : public TfrmEditorBase
{
    Q_OBJECT

public:
    explicit TfrmSWFDesigner1(Session &session, QWidget *parent = nullptr);
    ~TfrmSWFDesigner1() override;

    // --- widgets --------------------------------------------------------------------------
    QTabWidget *pcConfiguration = nullptr; // "Parameters", "Menu", "HTML-HOME", "HTML-LOGIN"
    QWidget *tsConfiguration = nullptr;
    QPushButton *bUpload = nullptr;
    QPushButton *bTestRun = nullptr;
    QPushButton *bSaveToLocal = nullptr;
    QPushButton *bLoadFromLocal = nullptr;

    QLineEdit *eSWFRUrl = nullptr;
    QPushButton *bDefaultURL1 = nullptr;
    QLineEdit *eConnection = nullptr;
    QPushButton *bSelectConnection = nullptr;
    QPushButton *bClearConnection = nullptr;
    QLineEdit *eToken = nullptr;
    QPushButton *bDefaultToken = nullptr;
    QPushButton *bGetToken = nullptr;
    QLineEdit *eQORGateway = nullptr;
    QPushButton *bDefaultQORGateway = nullptr;
    QLineEdit *eQORClient = nullptr;
    QLineEdit *eQOREmail = nullptr;
    QLineEdit *eQORPassword = nullptr;
    QCheckBox *cbViewQORPassword = nullptr;
    QCheckBox *cbQORAutomatic = nullptr;
    QLineEdit *eWebLayout = nullptr;
    QLineEdit *eWebTitle = nullptr;
    QLineEdit *eWebLogo1 = nullptr;
    QLineEdit *eWebLogo2 = nullptr;
    QLineEdit *eWebLogo3 = nullptr;
    QPushButton *bDefaultLayout = nullptr;
    QPushButton *bDefaultTitle = nullptr;
    QPushButton *bDefaultLogo1 = nullptr;
    QPushButton *bDefaultLogo2 = nullptr;
    QPushButton *bDefaultLogo3 = nullptr;

    MenuTreeWidget *trMenu = nullptr;
    QPushButton *bAddGroup = nullptr;
    QPushButton *bAddItem = nullptr;
    QPushButton *Button3 = nullptr; // Delete
    QPushButton *bInDent = nullptr;
    QPushButton *bOutDent = nullptr;
    QPushButton *bMoveUp = nullptr;
    QPushButton *bMoveDown = nullptr;
    QLineEdit *eMenu = nullptr;
    QCheckBox *cbMenuHide = nullptr;
    QLineEdit *eIDPage = nullptr;
    QRadioButton *rb_type0 = nullptr;
    QRadioButton *rb_type1 = nullptr;
    QRadioButton *rb_type2 = nullptr;
    QRadioButton *rb_type3 = nullptr;
    QPlainTextEdit *mHint = nullptr;
    QGroupBox *pQORABAP = nullptr;
    QLineEdit *eSourceName = nullptr;
    QPushButton *bSelectSource = nullptr;
    QRadioButton *rb_html = nullptr;
    QRadioButton *rb_text = nullptr;
    QPushButton *bUploadSourceCode = nullptr;
    QGroupBox *pWebgui = nullptr;
    QLineEdit *eWebgui = nullptr;
    QGroupBox *pCustomHTML = nullptr;
    CodeEditor *mHTML_Custom = nullptr;
    QPushButton *bSet = nullptr;

    CodeEditor *mHTML_Home = nullptr;
    QCheckBox *cbActiveHTML1 = nullptr;
    QPushButton *bDefaultHTML1 = nullptr;
    CodeEditor *mHTML_Login = nullptr;
    QCheckBox *cbActiveHTML2 = nullptr;
    QPushButton *bDefaultHTML2 = nullptr;

    // --- seams ----------------------------------------------------------------------------
    // Opens an address in the default browser (runProgram).
    std::function<bool(const QString &address)> openBrowser;
    // The object browser on a folder of this screen's location; the chosen name or empty.
    std::function<QString(const QString &location, const QString &folder)> objectPicker;

    // --- operations -------------------------------------------------------------------------
    QString prepareFile() override;
    const webdesigner::MenuTree &menuTree() const { return m_menu; }
    // The menu item selected in the tree, or noMenuNode.
    webdesigner::MenuNodeId selectedItem() const;
    void selectItem(webdesigner::MenuNodeId id);
    void runQORReport01(bool open);

    // --- handlers ---------------------------------------------------------------------------
    void trMenuClick();
    void bSetClick();
    void bAddGroupClick();
    void bAddItemClick();
    void Button3Click();
    void bInDentClick();
    void bOutDentClick();
    void bMoveUpClick();
    void bMoveDownClick();
    void trMenuDrop(webdesigner::MenuNodeId dragged, webdesigner::MenuNodeId target,
                    webdesigner::MenuDrop where);
    void rbTypeClick();
    void bUploadClick();
    void bTestRunClick();
    void bUploadSourceCodeClick();
    void bSelectConnectionClick();
    void bClearConnectionClick();
    void bGetTokenClick();
    void bSelectSourceClick();
    void bSaveToLocalClick();
    void bLoadFromLocalClick();
    void bDefaultQORGatewayClick();

signals:
    // An upload (design or QOR ABAP source) has ended, whatever its outcome.
    void uploadFinished();

protected:
    DocumentReading readDocument(const QString &documentText, bool all) override;
    void clearContent() override;
    void prepareLoad(bool all) override;
    void runMainAction() override;
    void showContent(bool shown) override;
    void bringTabToFront(EditorTab tab) override;
    BackgroundTasks *repositoryTasks() override { return &tasks(); }

private:
    void buildCommandRow(QWidget *page);
    QWidget *buildParametersPage();
    QWidget *buildMenuPage();
    QWidget *buildHtmlPage(const char *name, CodeEditor *&editor, QCheckBox *&active, QPushButton *&defaults);
    void connectDefaults();
    // Mirrors the menu tree into trMenu and selects `select`.
    void showMenu(webdesigner::MenuNodeId select);
    void applyMenuEdit(const webdesigner::MenuEdit &edit, bool editCaption = false);
    void showTypePanel(int type);
    webdesigner::MenuItemPanel itemPanel() const;
    format::WebDesign design() const;
    void setDesignActionsEnabled(bool enabled);

    webdesigner::MenuTree m_menu;
    bool m_everLoaded = false;
    bool m_mirroring = false;
};

} // namespace kivo
