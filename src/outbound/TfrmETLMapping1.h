#pragma once

#include "src/outbound/TfrmETLPairDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace kivo {

class TfrmETLList;

// "Mapping": which extract step feeds which load step. A side is picked from the outbound's
// own step lists (the step list dialogs as pickers) and kept as the picked step line. The
// field-mapping area below the list is laid out for a later version: nothing fills or reads it.
class TfrmETLMapping1 final : public TfrmETLPairDialog
{
    Q_OBJECT

public:
    explicit TfrmETLMapping1(Session &session, QWidget *parent = nullptr);

    // The outbound's flow direction ("SAP-DB") and its step lists, to pick from.
    QStringList giSource;
    QStringList giTarget;

    QLineEdit *eSource = nullptr;
    QPushButton *bSelect1 = nullptr;
    QLineEdit *eTarget = nullptr;
    QPushButton *bSelect2 = nullptr;
    QPushButton *bAdd2 = nullptr;
    QPushButton *bDelete2 = nullptr;

    // The field-mapping area.
    TextTableView *sgSourceFields = nullptr;
    QComboBox *cbProcessType = nullptr;
    QSpinBox *eMaxRow = nullptr;
    QSpinBox *eDataPerBatch = nullptr;
    TextTableView *sgTargetFields = nullptr;
    QCheckBox *cbMultiSelect = nullptr;
    QPushButton *bCopy = nullptr;
    QPushButton *bPaste = nullptr;
    QTabWidget *pcTools = nullptr;
    QListWidget *lbFunctions = nullptr;
    QLineEdit *eFindWord = nullptr;
    QListWidget *lbFindWord = nullptr;

    void bSelect1Click();
    void bSelect2Click();

protected:
    outbound::ListRow cellsOf(const QString &line) const override;
    void runFirstPicker() override { bSelect1Click(); }

private:
    void buildFieldMappingArea();
    QString pick(TfrmETLList &picker, const QStringList &steps);
};

} // namespace kivo
