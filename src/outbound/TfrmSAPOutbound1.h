#pragma once

#include "src/repository/OutboundDocument.h"
#include "src/repository/TfrmEditorBase.h"

#include <functional>

class QDialog;
class QGroupBox;
class QPushButton;

namespace kivo {

class FlowPicture;

// "SAP Outbound": one outbound definition, from SAP into a database. The flow panel's pictures
// open the dialogs that edit its parts; the screen stores the definition and does not run it
// (kivo-cli outbound run does).
class TfrmSAPOutbound1 final : public TfrmEditorBase
{
    Q_OBJECT

public:
    explicit TfrmSAPOutbound1(Session &session, QWidget *parent = nullptr);

    // The flow direction, fixed.
    QString gvMode = repository::outboundModeSapToDb;
    // One list per document section.
    QStringList giSource;
    QStringList giTarget;
    QStringList giStructure;
    QStringList giMapping;
    QStringList giMappingDetail;

    QPushButton *bTestRun = nullptr;
    QWidget *pFLow = nullptr;
    QGroupBox *gbSource = nullptr;
    QGroupBox *gbTarget = nullptr;
    FlowPicture *bSourceLogic = nullptr;
    FlowPicture *bTargetLogic = nullptr;
    FlowPicture *bDataStructure = nullptr;
    FlowPicture *JvImage3 = nullptr;
    FlowPicture *JvImage4 = nullptr;

    // Shows a dialog the screen opens modally; replaceable for tests.
    std::function<void(QDialog &dialog)> runModal;

    void bSourceLogicClick();
    void bTargetLogicClick();
    void bDataStructureClick();
    void JvImage3Click();

    repository::OutboundDefinition definition() const;

protected:
    QString prepareFile() override;
    DocumentReading readDocument(const QString &documentText, bool all) override;
    void clearContent() override;
    void prepareLoad(bool all) override;
    void showContent(bool shown) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    BackgroundTasks *repositoryTasks() override { return &tasks(); }

private:
    void buildConfigurationTab();
    void placeFlowPanel();

    QWidget *m_configuration = nullptr;
    bool m_fresh = true; // nothing loaded yet
};

} // namespace kivo
