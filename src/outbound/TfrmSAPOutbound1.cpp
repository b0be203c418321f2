/*
 * Runs the editor screen for one outbound definition, whose five sections are string lists loaded
 * from and saved to the document through repository::OutboundDocument. A Configuration tab carries
 * a hand-placed flow panel. Each picture on it opens a modal dialog on a copy of one list and
 * writes the dialog's result back, so a cancelled dialog leaves the list as it was. For loading,
 * prepareLoad marks the screen as no longer fresh and readDocument refills the lists. showContent
 * then enables the flow only when content is shown or nothing was ever loaded.
 */
#include "src/outbound/TfrmSAPOutbound1.h"

#include "src/outbound/FlowPicture.h"
#include "src/outbound/OutboundLists.h"
#include "src/outbound/TfrmETLData_Structure1.h"
#include "src/outbound/TfrmETLList.h"
#include "src/outbound/TfrmETLMapping1.h"
#include "src/ui/Widgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

// How far the flow panel's centre sits above the tab's centre, in pixels.
constexpr int kFlowAboveCentre = 100;

} // namespace

TfrmSAPOutbound1::TfrmSAPOutbound1(Session &session, QWidget *parent)
    : TfrmEditorBase(session, editorKind(repository::DocumentKindId::Outbound), parent)
    , runModal([](QDialog &dialog) { dialog.exec(); })
{
    showWhenBusy();
    // The name field has no keys of its own on this screen (the screen's keys still work).
    eFileName->removeEventFilter(this);
    buildConfigurationTab();
    publishUiState();
    PageControl1->setCurrentIndex(1);
}

void TfrmSAPOutbound1::buildConfigurationTab()
{
    m_configuration = named(new QWidget(PageControl1), "tsConfiguration");
    bTestRun = button(m_configuration, "bTestRun", QStringLiteral("Test Run"));
    bTestRun->setEnabled(false);
    // The tab has no layout: the button sits at a fixed spot, and placeFlowPanel positions the
    // flow panel below it.
    bTestRun->move(8, 8);

    // Placed by hand (placeFlowPanel): centred, a little above the middle.
    pFLow = named(new QWidget(m_configuration), "pFLow");
    auto *flow = new QHBoxLayout(pFLow);

    gbSource = named(new QGroupBox(QStringLiteral("Source"), pFLow), "gbSource");
    auto *sourceLayout = new QVBoxLayout(gbSource);
    bSourceLogic =
        named(new FlowPicture(FlowPicture::Drawing::SapSystem, QStringLiteral("Extract Logic"), gbSource),
              "bSourceLogic");
    sourceLayout->addWidget(bSourceLogic);
    flow->addWidget(gbSource, 0, Qt::AlignVCenter);
    flow->addWidget(new FlowArrow(pFLow), 0, Qt::AlignVCenter);

    auto *middle = new QVBoxLayout;
    bDataStructure =
        named(new FlowPicture(FlowPicture::Drawing::Structure, QStringLiteral("Data Structure"), pFLow),
              "bDataStructure");
    JvImage3 = named(new FlowPicture(FlowPicture::Drawing::Transform, QStringLiteral("Transform"), pFLow),
                     "JvImage3");
    JvImage4 =
        named(new FlowPicture(FlowPicture::Drawing::Services, QStringLiteral("Services"), pFLow), "JvImage4");
    middle->addWidget(bDataStructure, 0, Qt::AlignHCenter);
    middle->addWidget(JvImage3, 0, Qt::AlignHCenter);
    middle->addWidget(JvImage4, 0, Qt::AlignHCenter);
    flow->addLayout(middle);
    flow->addWidget(new FlowArrow(pFLow), 0, Qt::AlignVCenter);

    gbTarget = named(new QGroupBox(QStringLiteral("Target"), pFLow), "gbTarget");
    auto *targetLayout = new QVBoxLayout(gbTarget);
    bTargetLogic =
        named(new FlowPicture(FlowPicture::Drawing::Database, QStringLiteral("Load Data"), gbTarget),
              "bTargetLogic");
    targetLayout->addWidget(bTargetLogic);
    flow->addWidget(gbTarget, 0, Qt::AlignVCenter);
    // Sized now, so that the first placement already uses the panel's real size.
    pFLow->adjustSize();

    // The filter catches the tab's resize and show events, which are when the panel must be
    // centred again.
    m_configuration->installEventFilter(this);
    addContentTab(m_configuration, QStringLiteral("Configuration"));

    connect(bSourceLogic, &QAbstractButton::clicked, this, [this] { bSourceLogicClick(); });
    connect(bTargetLogic, &QAbstractButton::clicked, this, [this] { bTargetLogicClick(); });
    connect(bDataStructure, &QAbstractButton::clicked, this, [this] { bDataStructureClick(); });
    connect(JvImage3, &QAbstractButton::clicked, this, [this] { JvImage3Click(); });
    // "Services" and "Test Run" have no action.
}

void TfrmSAPOutbound1::placeFlowPanel()
{
    pFLow->adjustSize();
    const int left = (m_configuration->width() - pFLow->width()) / 2;
    // With an 800×600 tab and a 500×200 panel, left is 150 and top is 300 − 100 − 100 = 100; left
    // is then kept at 0 or more, and top at least 8 pixels below the Test Run button.
    const int top = m_configuration->height() / 2 - kFlowAboveCentre - pFLow->height() / 2;
    pFLow->move(qMax(0, left), qMax(bTestRun->geometry().bottom() + 8, top));
}

bool TfrmSAPOutbound1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_configuration) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            placeFlowPanel();
        // Returns false so the tab still handles its own resize and show.
        return false;
    }
    // Delete/Reset only while the flow can be edited, by key as by button.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // While the flow panel is disabled, the key is consumed here and the base never receives
        // it.
        if (keyCommand(key->key(), key->modifiers()) == EditorCommand::Reset && !pFLow->isEnabled())
            return true;
    }
    return TfrmEditorBase::eventFilter(watched, event);
}

repository::OutboundDefinition TfrmSAPOutbound1::definition() const
{
    // Given in the order of OutboundDefinition's members; giMappingDetail is saved as loaded,
    // since no dialog on this screen edits it.
    return {gvMode, giSource, giTarget, giStructure, giMapping, giMappingDetail};
}

QString TfrmSAPOutbound1::prepareFile()
{
    return repository::OutboundDocument::prepareFile(attributes(), saveStamp(), definition());
}

DocumentReading TfrmSAPOutbound1::readDocument(const QString &documentText, bool)
{
    // Every load refills all five lists, whatever it was asked for.
    const auto loaded = repository::OutboundDocument::loadData(documentText);
    // A damaged or empty document keeps the current lists; its attributes and damage are returned
    // either way.
    if (!loaded.damaged() && loaded.content) {
        giSource = loaded.content->source;
        giTarget = loaded.content->target;
        giStructure = loaded.content->structure;
        giMapping = loaded.content->mapping;
        giMappingDetail = loaded.content->mappingDetail;
    }
    return {loaded.attributes, loaded.damage};
}

void TfrmSAPOutbound1::clearContent()
{
    // Reset empties the steps and the structure; the mappings stay.
    giSource.clear();
    giTarget.clear();
    giStructure.clear();
}

void TfrmSAPOutbound1::prepareLoad(bool)
{
    // A load keeps the lists until the stored ones replace them; the flow waits for the lock.
    m_fresh = false;
}

// Once prepareLoad has cleared m_fresh, shown alone decides whether the flow, and with it Reset by
// key, is available.
void TfrmSAPOutbound1::showContent(bool shown)
{
    // A new screen, before any load, is for defining a flow.
    pFLow->setEnabled(shown || m_fresh);
    // Test Run is disabled in every state.
    bTestRun->setEnabled(false);
}

void TfrmSAPOutbound1::bSourceLogicClick()
{
    TfrmETLList_SAP1 dialog(session(), this);
    dialog.gvLocation = gvLocation;
    // The nested pickers also use the screen's runModal.
    dialog.runModal = runModal;
    dialog.loadData(giSource);
    runModal(dialog);
    // Taken back whatever the outcome: after Cancel the dialog returns the lines loaded into it,
    // so the list stays the same.
    giSource = dialog.resultLines();
}

void TfrmSAPOutbound1::bTargetLogicClick()
{
    TfrmETLList_SQL1 dialog(session(), this);
    dialog.gvLocation = gvLocation;
    dialog.runModal = runModal;
    dialog.loadData(giTarget);
    runModal(dialog);
    giTarget = dialog.resultLines();
}

void TfrmSAPOutbound1::bDataStructureClick()
{
    TfrmETLData_Structure1 dialog(this);
    const QString given = outbound::structureText(giStructure);
    dialog.loadData(given);
    runModal(dialog);
    // Only a changed text is parsed back, so an untouched structure keeps its stored lines
    // exactly.
    if (dialog.resultText() != given)
        giStructure = outbound::structureLines(dialog.resultText());
}

void TfrmSAPOutbound1::JvImage3Click()
{
    TfrmETLMapping1 dialog(session(), this);
    dialog.gvLocation = gvLocation;
    // Passes the fixed direction, which decides which of the mapping dialog's two pickers respond.
    dialog.gvMode = gvMode;
    // Copies of the step lists as they stand now, so steps edited before opening can be picked;
    // the mapping dialog only reads them.
    dialog.giSource = giSource;
    dialog.giTarget = giTarget;
    dialog.runModal = runModal;
    dialog.loadData(giMapping);
    runModal(dialog);
    giMapping = dialog.resultLines();
}

} // namespace kivo
