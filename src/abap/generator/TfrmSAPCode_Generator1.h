#pragma once

#include "src/abap/generator/CodeGenerator.h"
#include "src/ui/ToolScreen.h"

#include <QList>
#include <QString>
#include <QStringList>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace kivo {

class TextTableView;

// "Code Generator": names a dictionary table, structure or view, fetches its fields from SAP
// through the gateway into the field grid, lets the user tick fields into the select-option
// and output-field lists, and hands back one fragment or one whole program for the ABAP
// source editor to insert. Every generating button appends to giReturn and closes the screen.
//
// The editor opens it with runCodeGenerator(); a test creates it, sets the handed-in fields,
// calls FormShow() and presses its buttons.
class TfrmSAPCode_Generator1 final : public ToolScreen
{
    Q_OBJECT

public:
    explicit TfrmSAPCode_Generator1(Session &session, QWidget *parent = nullptr);
    ~TfrmSAPCode_Generator1() override;

    // --- widgets --------------------------------------------------------------------------
    QLineEdit *eStructureName = nullptr;
    QPushButton *bGetFields = nullptr;
    QPushButton *bSelectConnection = nullptr;
    TextTableView *StringGrid1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *bSelectAll = nullptr;
    QPushButton *bDeselectAll = nullptr;
    QPushButton *bSelectOptions = nullptr;
    QPushButton *Button1 = nullptr; // "Output Fields"
    QPushButton *bClear1 = nullptr;
    QPushButton *bClear2 = nullptr;
    QPlainTextEdit *mSelectOptions = nullptr;
    QPlainTextEdit *mOutputFields = nullptr;
    QPushButton *bPOccurs = nullptr;
    QPushButton *bPTypes = nullptr;
    QPushButton *bPSelectOptions = nullptr;
    QPushButton *bPSelect = nullptr;
    QPushButton *bFSAPALV = nullptr;
    QPushButton *bFSAPDisplayOutput = nullptr;
    QPushButton *bFHTML = nullptr;
    QPushButton *bFJSON = nullptr;
    QPushButton *bFDelimiterText = nullptr;

    // --- handed in by the editor before FormShow --------------------------------------------
    QString gvType;       // "SAP Report", "QOR Report", "Outbound", "Inbound"
    QString gvSAPGateway; // the SAP gateway address
    QString gvToken;

    // --- handed back ------------------------------------------------------------------------
    QStringList giReturn;

    // --- state ------------------------------------------------------------------------------
    QString gvSourceGet_Structure;
    QString gvSourceGet_FunctionModule;
    QStringList giABAPResult;

    // --- handlers ---------------------------------------------------------------------------
    void FormCreate();
    void FormShow();
    void bGetFieldsClick();
    void bSelectConnectionClick() {}
    void bSelectAllClick();
    void bDeselectAllClick();
    void bSelectOptionsClick();
    void Button1Click();
    void bClear1Click();
    void bClear2Click();
    void bPOccursClick();
    void bPTypesClick();
    void bPSelectOptionsClick();
    void bPSelectClick();
    void bFSAPALVClick();
    void bFSAPDisplayOutputClick();
    void bFHTMLClick();
    void bFJSONClick();
    void bFDelimiterTextClick();

    // The "Full Source Code" button of a program kind.
    QPushButton *programButton(generator::ProgramKind kind) const;

private:
    void buildControls();
    generator::GeneratorInput input() const;
    void runStructureProgram();
    void showFields(const QStringList &resultLines);
    void generateFragment(generator::Fragment fragment);
    void generateProgram(generator::ProgramKind kind);
    // Shows the message, or logs, appends the lines to giReturn and closes.
    void handBack(const generator::GeneratedCode &code);
    void appendToList(QPlainTextEdit *list, const QStringList &names);

    bool m_getFieldsWaiting = false; // "Get Fields" pressed while the core programs were coming
};

// Opens the code generator modally for the ABAP source editor and returns what it handed back
// (empty when the user closed it without generating).
QStringList runCodeGenerator(Session &session, QWidget *parent, const QString &programType,
                             const QString &sapGateway, const QString &token);

} // namespace kivo
