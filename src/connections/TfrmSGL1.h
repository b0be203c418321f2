#pragma once

#include "src/connections/LauncherList.h"
#include "src/connections/SapLogon.h"
#include "src/ui/ToolScreen.h"

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kivo {

class TextTableView;

// "SAP GUI Launcher": the signed-in user's own connections of one kind. In a tab it starts
// SAP GUI or the WebGUI from an SAP connection; in mode "select" it is the modal picker
// that returns one connection name.
class TfrmSGL1 final : public ToolScreen
{
    Q_OBJECT

public:
    explicit TfrmSGL1(Session &session, QWidget *parent = nullptr);

    QPushButton *bRefresh = nullptr;
    QPushButton *bInfo = nullptr;
    QPushButton *bOpen1 = nullptr;
    QPushButton *bOpen2 = nullptr;
    QLabel *lbConnection = nullptr;
    QPushButton *bLite = nullptr;
    QPushButton *bClose = nullptr;
    QWidget *pTop = nullptr;
    TextTableView *StringGrid1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

    // How SAP GUI is started and the WebGUI window opened; replaceable for tests.
    connections::ProcessStarter processStarter;
    connections::PageOpener pageOpener;
    // Shows a window modally until it is closed; replaceable for tests.
    std::function<void(QWidget &window)> runModal;

    // The picker other screens call: the chosen connection name, empty when none.
    static QString selectConnection(Session &session, QWidget *owner, const QString &location,
                                    const QString &view);

    // Lists the connections of a view ("SAP", or any other for SQL) and shows them.
    void showConnections(const QString &view);
    void bRefreshClick();
    void StringGrid1Click(int row);
    void StringGrid1DblClick(int row);
    void bOpen1Click();
    void bOpen2Click();
    void bInfoClick();
    void bLiteClick() override;
    void bCloseClick() override;

private:
    QString chosenName() const;
    void showListing(const connections::LauncherListing &listing);
    // Loads the SAP connection `name` on a worker, then hands it to `use` here.
    void withStoredConnection(const QString &name,
                              std::function<void(const repository::SapConnection &)> use);

    QString gvView = QStringLiteral("SAP"); // "SAP" lists SAP connections, anything else SQL ones
    QString gvMode;                         // "select": picker
    QString gvFilename;                     // the picker's result
};

// Runs a window modally: shows it and returns once it is closed or asks to close.
void runWindowModal(QWidget &window);

} // namespace kivo
