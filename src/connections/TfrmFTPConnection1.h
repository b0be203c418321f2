#pragma once

#include "src/repository/FtpConnectionDocument.h"
#include "src/repository/TfrmEditorBase.h"

class QLineEdit;
class QPushButton;

namespace kivo {

// "FTP Connection": keeps one FTP connection object. It opens no FTP connection itself and
// has no lock, object password, permanent deletion, lite display or keys.
class TfrmFTPConnection1 final : public TfrmEditorBase
{
    Q_OBJECT

public:
    explicit TfrmFTPConnection1(Session &session, QWidget *parent = nullptr);

    QWidget *pConnection = nullptr;
    QLineEdit *eFTPHost = nullptr;
    QLineEdit *eFTPPort = nullptr;
    QLineEdit *eFTPUsername = nullptr;
    QLineEdit *eFTPPassword = nullptr;
    QLineEdit *eFTPFolder = nullptr;
    QPushButton *bTestCon = nullptr;

    repository::FtpConnection connection() const;
    void setConnection(const repository::FtpConnection &connection);

protected:
    // Loads, saves and deletes run off the user-interface thread.
    BackgroundTasks *repositoryTasks() override { return &tasks(); }
    QString prepareFile() override;
    QList<repository::DescribedField> codePageValues() const override;
    DocumentReading readDocument(const QString &documentText, bool all) override;
    void clearContent() override;
    void showContent(bool shown) override;
    void applyKindState(const EditorUiState &state) override;
};

} // namespace kivo
