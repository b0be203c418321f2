#pragma once

#include "src/repository/TfrmEditorBase.h"

class QPlainTextEdit;
class QPushButton;

namespace kivo {

// "SQL Connection": one ODBC connection string, only ever handed to the gateway.
class TfrmSQLConnection1 final : public TfrmEditorBase
{
    Q_OBJECT

public:
    explicit TfrmSQLConnection1(Session &session, QWidget *parent = nullptr);

    QWidget *pConnection = nullptr;
    QPlainTextEdit *mConString = nullptr;
    QPushButton *bTestCon = nullptr;

    void bTestConClick();

protected:
    // Loads, saves and deletes run off the user-interface thread.
    BackgroundTasks *repositoryTasks() override { return &tasks(); }
    QString prepareFile() override;
    QList<repository::DescribedField> codePageValues() const override;
    DocumentReading readDocument(const QString &documentText, bool all) override;
    void clearContent() override;
    void runMainAction() override { bTestConClick(); }
    void showContent(bool shown) override;
};

} // namespace kivo
