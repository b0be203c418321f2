#pragma once

#include "src/outbound/OutboundLists.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kivo {

class Session;
class TextTableView;

// What differs between the dialogs that edit a list of two-column lines.
struct PairDialogLayout
{
    QString caption;
    QString firstHeader;
    QString secondHeader;
    int firstWidth = 150; // design pixels; column 0 is 20
    int secondWidth = 250;
    QString sideBoxTitle;
    QString firstLabel;
    QString secondLabel;
    const char *firstField = "";
    const char *firstButton = "";
    const char *secondField = "";
    const char *secondButton = "";
    int firstMaxLength = 40;
    int secondMaxLength = 100;
};

// The pattern the step lists and the mapping dialog share: a grid of lines (column 1 and 2
// from each line), "Add", "Delete", two read-only side fields filled by pickers, "Set Data",
// and "Ok" (the edited lines) or "Cancel" (the lines it was given).
class TfrmETLPairDialog : public QDialog
{
    Q_OBJECT

public:
    TfrmETLPairDialog(Session &session, const PairDialogLayout &layout, QWidget *parent = nullptr);
    ~TfrmETLPairDialog() override;

    // The repository location the pickers choose in; "select" in gvMode makes a picker.
    QString gvLocation = QStringLiteral("private");
    QString gvMode;
    // Shows a dialog this one opens (a picker) modally; replaceable for tests.
    std::function<void(QDialog &dialog)> runModal;

    void loadData(const QStringList &lines);
    // The lines: as given to loadData, or as edited when the dialog was closed with "Ok".
    QStringList resultLines() const { return m_data; }

    TextTableView *sg0 = nullptr;
    QPushButton *bAdd = nullptr;
    QPushButton *bDelete = nullptr;
    QPushButton *bSetData = nullptr;
    QPushButton *bOk = nullptr;
    QPushButton *bCancel = nullptr;
    QLabel *lbInfo = nullptr;

    void bAddClick();
    void bDeleteClick();
    void bSetDataClick();
    void bOkClick();
    void bCancelClick();

protected:
    // The two cells a stored line shows; the first two "~" fields by default.
    virtual outbound::ListRow cellsOf(const QString &line) const;
    // The first "..." command, which "Add" runs.
    virtual void runFirstPicker() = 0;
    void showModal(QDialog &dialog);

    Session &session() const { return m_session; }
    QLineEdit *firstField() const { return m_first; }
    QLineEdit *secondField() const { return m_second; }
    QPushButton *firstButton() const { return m_firstButton; }
    QPushButton *secondButton() const { return m_secondButton; }
    QGroupBox *sideBox() const { return m_sideBox; }
    QVBoxLayout *outerLayout() const { return m_outer; }

private:
    QList<outbound::ListRow> rows() const;

    Session &m_session;
    QStringList m_data;
    QLineEdit *m_first = nullptr;
    QLineEdit *m_second = nullptr;
    QPushButton *m_firstButton = nullptr;
    QPushButton *m_secondButton = nullptr;
    QGroupBox *m_sideBox = nullptr;
    QVBoxLayout *m_outer = nullptr;
};

} // namespace kivo
