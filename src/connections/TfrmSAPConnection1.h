#pragma once

#include "src/connections/SapLogon.h"
#include "src/repository/TfrmEditorBase.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kivo {

// "SAP Connection": one SAP connection object, its logon test (which yields the SAP token
// the ABAP tools use), SAP GUI and the WebGUI. Other screens drive it without showing it.
class TfrmSAPConnection1 final : public TfrmEditorBase
{
    Q_OBJECT

public:
    explicit TfrmSAPConnection1(Session &session, QWidget *parent = nullptr);

    QWidget *pConnection = nullptr;
    QLineEdit *eSAPApps = nullptr;
    QLineEdit *eSAPSysNO = nullptr;
    QLineEdit *eSAPSysID = nullptr;
    QLineEdit *eSAPRouter = nullptr;
    QLineEdit *eSAPWebguiURL = nullptr;
    QRadioButton *rb1 = nullptr;
    QRadioButton *rb2 = nullptr;
    QLineEdit *eSAPClient = nullptr;
    QLineEdit *eSAPUsername = nullptr;
    QLineEdit *eSAPPassword = nullptr;
    QCheckBox *cbViewPassword = nullptr;
    QPlainTextEdit *mTCodeParameter = nullptr;
    QLabel *lbToken = nullptr;
    QPushButton *bTestCon = nullptr;
    QPushButton *bSAPGUI = nullptr;
    QPushButton *bWEBGUI = nullptr;

    // How SAP GUI is started and how the WebGUI window is opened; replaceable for tests.
    connections::ProcessStarter processStarter;
    connections::PageOpener pageOpener;

    repository::SapConnection connection() const;
    void setConnection(const repository::SapConnection &connection);

    void bTestConClick();
    void bSAPGUIClick();
    void bWEBGUIClick();
    void cbViewPasswordClick();
    // Starts SAP GUI with the screen's logon values and an extra parameter text.
    void openSAPLogon(const QString &parameter);

protected:
    // Loads, saves and deletes run off the user-interface thread.
    BackgroundTasks *repositoryTasks() override { return &tasks(); }
    QString prepareFile() override;
    QList<repository::DescribedField> codePageValues() const override;
    DocumentReading readDocument(const QString &documentText, bool all) override;
    void clearContent() override;
    void runMainAction() override { bTestConClick(); }
    void showContent(bool shown) override;
    void applyKindState(const EditorUiState &state) override;

private:
    void buildConnectionTab();
};

} // namespace kivo
