#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace kivo {

// "Data Structure": the free text that describes the data of an outbound definition.
class TfrmETLData_Structure1 final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmETLData_Structure1(QWidget *parent = nullptr);

    QPlainTextEdit *mStructure = nullptr;
    QPushButton *bOk = nullptr;
    QPushButton *bCancel = nullptr;

    void loadData(const QString &text);
    // The structure text: as given, or after "Ok" the memo's non-empty lines, each followed
    // by CR LF.
    QString resultText() const { return gvData; }

    void bOkClick();
    void bCancelClick();

private:
    QString gvData;
};

} // namespace kivo
