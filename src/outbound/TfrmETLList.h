#pragma once

#include "src/outbound/TfrmETLPairDialog.h"
#include "src/repository/RepositoryDialogs.h"

#include <functional>

class QLineEdit;
class QPushButton;

namespace kivo {

// What the two step lists differ in.
struct StepListKind
{
    QString caption;
    QString logicHeader;
    QString logicLabel;
    QString connectionView; // the launcher list's view: "SAP" or "SQL"
    QString logicFolder;    // where the logic objects are chosen
};

// A list of steps, each a connection and the logic that runs on it. With gvMode "select" it
// is the picker of the mapping dialog: "Add", "Delete" and "Set Data" are hidden and
// selection() is the step last clicked.
class TfrmETLList : public TfrmETLPairDialog
{
    Q_OBJECT

public:
    TfrmETLList(Session &session, StepListKind kind, QWidget *parent = nullptr);

    QLineEdit *eConnection = nullptr;
    QPushButton *bSelectConnection = nullptr;
    QLineEdit *eSourceName = nullptr;
    QPushButton *bOpenSource = nullptr;

    // The connection picker (the launcher list in "select" mode) and the object browser;
    // replaceable for tests.
    std::function<QString(const QString &location, const QString &view)> connectionPicker;
    std::function<repository::ObjectChoice(const repository::BrowseRequest &request)> objectPicker;

    // The step last clicked: connection + "~" + logic name + "~" (lbInfo); empty before any.
    QString selection() const;

    void sg0Click(int row);
    void sg0DblClick(int row);
    void bSelectConnectionClick();
    void bOpenSourceClick();

protected:
    void runFirstPicker() override { bSelectConnectionClick(); }
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    StepListKind m_kind;
};

// "SAP ABAP List": extract steps, an SAP connection and an ABAP source each.
class TfrmETLList_SAP1 final : public TfrmETLList
{
    Q_OBJECT

public:
    explicit TfrmETLList_SAP1(Session &session, QWidget *parent = nullptr);
};

// "SQL Statement List": load steps, an SQL connection and an SQL statement each.
class TfrmETLList_SQL1 final : public TfrmETLList
{
    Q_OBJECT

public:
    explicit TfrmETLList_SQL1(Session &session, QWidget *parent = nullptr);
};

} // namespace kivo
