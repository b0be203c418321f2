// The code generator screen on a scripted gateway: the core programs at creation, Get Fields,
// the grid's boxes, the two lists, the buttons per program type, each button's message, the
// library download of a whole program, and the modal opening that hands the lines back.
#include "src/abap/generator/FieldTable.h"
#include "src/abap/generator/TfrmSAPCode_Generator1.h"
#include "src/format/Encoders.h"
#include "src/ui/TextTableView.h"
#include "src/util/TextTableModel.h"
#include "tests/connections/ScreenFixture.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using namespace kivo;
using namespace kivo::test;
using generator::FieldColumn::Check;
using generator::FieldColumn::Description;
using generator::FieldColumn::Field;

namespace {

// Serves both as the reply for the structure download and as the expected gvSourceGet_Structure:
// the screen keeps it unchanged, and Get Fields later replaces [TABLENAME] with the structure
// name, so VBAK gives VALUE 'VBAK'.
const QString kStructureProgram =
    QStringLiteral("REPORT ZQOR_CORE_GET_STRUCTURE.\r\nDATA GV_TABNAME TYPE DDOBJNAME VALUE '[TABLENAME]'.");

QString fixture(const QString &name)
{
    // Read from the source tree; a missing fixture gives an empty string, so the grid assertions
    // fail rather than the read.
    QFile file(QStringLiteral(KIVO_SOURCE_DIR "/tests/abap/generator/fixtures/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A public source document as fileDownload answers it.
QByteArray sourceDocument(const QString &source)
{
    // The encoded source sits between the [SOURCE] tags; the screen decodes it back, which is why
    // gvSourceGet_Structure equals kStructureProgram.
    return (QStringLiteral("[SAP-SOURCE]\r\n[SOURCE]\r\n") + format::encodeSixBit(source, 0) +
            QStringLiteral("\r\n[END-SOURCE]\r\n[END-SAP-SOURCE]\r\n"))
        .toUtf8();
}

QByteArray resultReply(const QString &lines)
{
    // The lines go in as given, so they must end with CRLF themselves for [END-RESULT] to start
    // its own line.
    return (QStringLiteral("[RESULT]\r\n") + lines + QStringLiteral("[END-RESULT]\r\n")).toUtf8();
}

class CodeGeneratorScreen : public ScreenFixture
{
protected:
    // The two replies are consumed in queue order by the two downloads the screen makes at
    // creation: the structure program first, then the function module program.
    CodeGeneratorScreen()
    {
        DefaultsValues defaults;
        defaults.gvPublisherUser = QStringLiteral("publisher@example.com");
        defaults.gvPublisherPassword = QStringLiteral("pub-pw");
        session.setDefaults(defaults);
        transport.replyWith(sourceDocument(kStructureProgram));
        transport.replyWith(sourceDocument(QStringLiteral("REPORT ZQOR_CORE_GET_FUNCTION_MODULE.")));
        screen = open(QStringLiteral("SAP Report"));
    }

    // Each call downloads the two core programs again, so a test opening a second screen queues
    // two replies first. The screen is shown because isVisible, which the button test uses, is
    // false for widgets of a hidden window.
    std::unique_ptr<TfrmSAPCode_Generator1> open(const QString &type)
    {
        auto s = std::make_unique<TfrmSAPCode_Generator1>(session);
        s->gvType = type;
        s->gvSAPGateway = session.account().gvSAPURL;
        s->gvToken = QStringLiteral("TOKEN-1");
        s->FormShow();
        s->resize(1100, 700);
        s->show();
        s->tasks().waitForDone();
        return s;
    }

    // Get Fields for `structure`, the structure program answering `reply`.
    void getFields(const QString &structure, const QByteArray &reply)
    {
        screen->eStructureName->setText(structure);
        // The reply is queued before the click because the click sends the request; waitForDone
        // lets the background run finish before the grid is read.
        transport.replyWith(reply);
        screen->bGetFieldsClick();
        screen->tasks().waitForDone();
    }
    void loadVbak() { getFields(QStringLiteral("VBAK"), resultReply(fixture(QStringLiteral("VBAK.txt")))); }

    const TextTable &grid() const { return screen->StringGrid1->table(); }
    // Grid row 0 is the header, so the search starts at 1; -1 means the field is absent.
    int rowOf(const QString &field) const
    {
        for (int r = 1; r < grid().rowCount(); ++r)
            if (grid().text(r, Field) == field)
                return r;
        return -1;
    }

    std::unique_ptr<TfrmSAPCode_Generator1> screen;
};

TEST_F(CodeGeneratorScreen, CoreProgramsComeFromThePublicLocationWithThePublisherAccount)
{
    // Exactly the two core downloads so far, each a CRLF-separated body naming the folder, the
    // subfolder and the file.
    ASSERT_EQ(transport.requests.size(), 2);
    const QString body = QString::fromUtf8(transport.requests.at(0).body);
    EXPECT_EQ(body, QStringLiteral("qor_data/qor_file_download-public/QOR\r\nsap/source\r\n"
                                   "CORE_GET_STRUCTURE.src\r\n"));
    // The publisher user and password from the fixture's defaults travel as HTTP Basic
    // credentials.
    EXPECT_EQ(transport.header(0, "Authorization"),
              "Basic " + QByteArray("publisher@example.com:pub-pw").toBase64());
    EXPECT_EQ(screen->gvSourceGet_Structure, kStructureProgram);
    EXPECT_EQ(screen->gvSourceGet_FunctionModule, QStringLiteral("REPORT ZQOR_CORE_GET_FUNCTION_MODULE."));
    EXPECT_EQ(screen->caption(), QStringLiteral("Code Generator"));
    // Before any Get Fields the grid holds the header row and one empty row; the header label in
    // column 7 is compared exactly as the screen writes it.
    EXPECT_EQ(grid().rowCount(), 2);
    EXPECT_EQ(grid().text(0, 7), QStringLiteral("Lenght"));
}

TEST_F(CodeGeneratorScreen, GetFieldsRunsTheStructureProgramAndFillsTheGrid)
{
    loadVbak();
    const QString body = lastBody();
    // The request carries the screen's token, the RUN command and the structure program with the
    // placeholder replaced.
    EXPECT_TRUE(body.contains(QStringLiteral("TOKEN-1"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("\r\nRUN\r\n")));
    EXPECT_TRUE(body.contains(QStringLiteral("VALUE 'VBAK'.")));
    EXPECT_FALSE(body.contains(QStringLiteral("[TABLENAME]")));
    EXPECT_EQ(screen->giABAPResult.size(), 9);

    // The grid has one row per result line, row 0 being the header.
    ASSERT_EQ(grid().rowCount(), 9);
    const int mandt = rowOf(QStringLiteral("MANDT")), vbeln = rowOf(QStringLiteral("VBELN")),
              erdat = rowOf(QStringLiteral("ERDAT"));
    // Key fields start ticked (VBELN here) and others do not (ERDAT); the client field MANDT is
    // unticked and its box is disabled.
    EXPECT_TRUE(grid().isChecked(vbeln, Check));
    EXPECT_FALSE(grid().isChecked(erdat, Check));
    EXPECT_FALSE(grid().isChecked(mandt, Check));
    EXPECT_FALSE(grid().isCheckEnabled(mandt, Check));
    EXPECT_EQ(grid().text(rowOf(QStringLiteral("BSTNK")), Description),
              QStringLiteral("Customer\"s purchase order number"));
    EXPECT_TRUE(screen->ProgressBar1->isHidden());

    // The client field's box cannot be ticked by hand, nor by Select All.
    TextTableModel *model = screen->StringGrid1->tableModel();
    // The model has no header row: grid row r is model row r - 1, so grid row 3 would be model row
    // 2.
    const QModelIndex mandtBox = model->index(mandt - 1, Check);
    EXPECT_FALSE(model->flags(mandtBox) & Qt::ItemIsEnabled);
    // Select All ticks every enabled box, so ERDAT becomes ticked while MANDT stays unticked;
    // Deselect All then clears VBELN and leaves MANDT disabled.
    screen->bSelectAll->click();
    EXPECT_FALSE(grid().isChecked(mandt, Check));
    EXPECT_TRUE(grid().isChecked(erdat, Check));
    screen->bDeselectAll->click();
    EXPECT_FALSE(grid().isChecked(vbeln, Check));
    EXPECT_FALSE(grid().isCheckEnabled(mandt, Check));
    EXPECT_EQ(logLines.first(), QStringLiteral("[Code Generator] : RUN Source Code"));
}

TEST_F(CodeGeneratorScreen, GetFieldsFailures)
{
    // No name: nothing is sent.
    const qsizetype sent = transport.requests.size();
    // With an empty structure name the click only informs the user, and the request count stays at
    // what creation sent.
    screen->bGetFieldsClick();
    EXPECT_EQ(prompter.infos, QStringList{QStringLiteral("Structure Empty !")});
    EXPECT_EQ(transport.requests.size(), sent);

    // SAP's error keeps the grid as it was; the reply is in the log.
    loadVbak();
    // An error reply leaves the previous nine VBAK rows, empties giABAPResult and writes the reply
    // to the log under the screen's prefix.
    getFields(QStringLiteral("ZNOPE"), "Error Code : structure ZNOPE not found");
    EXPECT_EQ(grid().rowCount(), 9);
    EXPECT_TRUE(screen->giABAPResult.isEmpty());
    EXPECT_EQ(logLines.last(), QStringLiteral("[Code Generator] : Error Code : structure ZNOPE not found"));

    // No answer at all: the header row and one empty row.
    getFields(QStringLiteral("VBAP"), "");
    // An empty reply resets the grid to the header and one empty row without a check box.
    EXPECT_EQ(grid().rowCount(), 2);
    EXPECT_FALSE(grid().hasCheckBox(1, Check));
}

// The screen never gets FormShow, so the click itself must fetch the core programs first. The
// three replies answer the structure download, an empty function module download and then the RUN,
// and no info message appears.
TEST_F(CodeGeneratorScreen, GetFieldsBeforeTheCoreProgramsArriveRunsOnceTheyAre)
{
    transport.replyWith(sourceDocument(kStructureProgram));
    transport.replyWith("");
    transport.replyWith(resultReply(fixture(QStringLiteral("VBAK.txt"))));
    TfrmSAPCode_Generator1 early(session);
    early.gvToken = QStringLiteral("T");
    early.gvSAPGateway = session.account().gvSAPURL;
    early.eStructureName->setText(QStringLiteral("VBAK"));
    early.bGetFieldsClick();
    early.tasks().waitForDone();
    EXPECT_EQ(early.StringGrid1->table().rowCount(), 9);
    EXPECT_TRUE(prompter.infos.isEmpty());
}

TEST_F(CodeGeneratorScreen, ListsTakeTheTickedFieldsUpToTheirLimits)
{
    QString lines = QStringLiteral("Pos;Key;Field;Domain;Description;Data Type;Lenght;Check Table;Data Type;"
                                   "Ref Table;Ref Field;\r\n");
    // Twelve fields F1 to F12 follow a header line in the result's semicolon format; after Select
    // All all twelve are ticked.
    for (int i = 1; i <= 12; ++i)
        lines += QStringLiteral("%1;;F%1;D;Field %1;C;4;;CHAR;;;\r\n").arg(i);
    getFields(QStringLiteral("ZT"), resultReply(lines));
    screen->bSelectAll->click();

    // Select Options takes only the first ten ticked fields, F1 to F10, while Output Fields
    // (Button1) takes all twelve.
    screen->bSelectOptions->click();
    QStringList first10;
    for (int i = 1; i <= 10; ++i)
        first10 << QStringLiteral("F%1").arg(i);
    EXPECT_EQ(screen->mSelectOptions->toPlainText().split(u'\n'), first10);
    screen->bSelectOptions->click(); // appended again, not replaced
    EXPECT_EQ(screen->mSelectOptions->toPlainText().split(u'\n'), first10 + first10);

    screen->Button1->click();
    EXPECT_EQ(screen->mOutputFields->toPlainText().split(u'\n').size(), 12);

    screen->bClear1->click();
    screen->bClear2->click();
    EXPECT_TRUE(screen->mSelectOptions->toPlainText().isEmpty());
    EXPECT_TRUE(screen->mOutputFields->toPlainText().isEmpty());
}

TEST_F(CodeGeneratorScreen, FullSourceButtonsFollowTheProgramType)
{
    // Captions are collected in the fixed order of the button list below, so each expected list
    // follows that order; Inbound shows none.
    const struct
    {
        QString type;
        QStringList shown; // captions, in screen order
    } cases[] = {
        {QStringLiteral("SAP Report"),
         {QStringLiteral("Text File + FTP"), QStringLiteral("ALV Grid"), QStringLiteral("Display Output")}},
        {QStringLiteral("QOR Report"),
         {QStringLiteral("Text Base"), QStringLiteral("JSON"), QStringLiteral("HTML")}},
        {QStringLiteral("Outbound"), {QStringLiteral("Text File + FTP")}},
        {QStringLiteral("Inbound"), {}},
    };
    for (const auto &c : cases) {
        // Replies for the new screen's two core downloads.
        transport.replyWith("");
        transport.replyWith("");
        const auto s = open(c.type);
        QStringList shown;
        for (QPushButton *b : {s->bFDelimiterText, s->bFSAPALV, s->bFSAPDisplayOutput, s->bFJSON, s->bFHTML})
            if (b->isVisible())
                shown << b->text();
        EXPECT_EQ(shown, c.shown) << c.type.toStdString();
    }
}

TEST_F(CodeGeneratorScreen, PartOfCodeButtonsNameTheMissingListAndStayOpen)
{
    loadVbak();
    QSignalSpy closed(screen.get(), &ToolScreen::closeRequested);
    const QString outputs = QStringLiteral("Please select \"Output Fields\" !");
    const QString selects = QStringLiteral("Please select \"Select Options\" !");
    // Each case leaves one list empty. bPSelect asks for Select Options when both lists are empty
    // and for Output Fields once Select Options is filled, so the select-options list is checked
    // first.
    const struct
    {
        QPushButton *button;
        QString selectOptions, outputFields, message;
    } cases[] = {
        {screen->bPOccurs, QStringLiteral("VBELN"), {}, outputs},
        {screen->bPTypes, QStringLiteral("VBELN"), {}, outputs},
        {screen->bPSelectOptions, {}, QStringLiteral("VBELN"), selects},
        {screen->bPSelect, {}, {}, selects},
        {screen->bPSelect, QStringLiteral("VBELN"), {}, outputs},
        {screen->bFSAPDisplayOutput, QStringLiteral("VBELN"), {}, outputs},
    };
    for (const auto &c : cases) {
        prompter.infos.clear();
        screen->mSelectOptions->setPlainText(c.selectOptions);
        screen->mOutputFields->setPlainText(c.outputFields);
        c.button->click();
        EXPECT_EQ(prompter.infos, QStringList{c.message}) << c.button->objectName().toStdString();
    }
    // No case with a message closes the screen or hands lines back.
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(screen->giReturn.isEmpty());
}

TEST_F(CodeGeneratorScreen, AFragmentIsLoggedHandedBackAndClosesTheScreen)
{
    loadVbak();
    QSignalSpy closed(screen.get(), &ToolScreen::closeRequested);
    // The trailing newline adds no empty field: the two names give two LIKE lines inside GI_VBAK,
    // which is named after the loaded structure.
    screen->mOutputFields->setPlainText(QStringLiteral("VBELN\nNETWR\n"));
    screen->bPOccurs->click();
    EXPECT_EQ(screen->giReturn, (QStringList{QStringLiteral("DATA : BEGIN OF GI_VBAK OCCURS 0,"),
                                             QStringLiteral("          VBELN LIKE VBAK-VBELN,"),
                                             QStringLiteral("          NETWR LIKE VBAK-NETWR,"),
                                             QStringLiteral("       END OF GI_VBAK.")}));
    EXPECT_EQ(logLines.last(), QStringLiteral("[SAP Code Generator] : Generate \"ITAB OCCURS\" VBAK"));
    // A generated fragment ends the screen through a single closeRequested.
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(CodeGeneratorScreen, AProgramDownloadsItsLibraryAndAFailedOneLeavesItsPlaceEmpty)
{
    loadVbak();
    screen->mOutputFields->setPlainText(QStringLiteral("VBELN\nNETWR"));
    // The reply is the ALV library text: the program starts with its own REPORT line named after
    // the structure and ends with the library's last line.
    transport.replyWith("FORM FM_ALV_SHOW.\r\nENDFORM.\r\n");
    screen->bFSAPALV->click();
    screen->tasks().waitForDone();
    EXPECT_EQ(lastBody(), QStringLiteral("qor_data/qor_lib_download/DEMO\r\nsap_lib_alv.src"));
    ASSERT_FALSE(screen->giReturn.isEmpty());
    EXPECT_EQ(screen->giReturn.first(), QStringLiteral("REPORT ALV_VBAK LINE-SIZE 256."));
    EXPECT_EQ(screen->giReturn.last(), QStringLiteral("ENDFORM."));
    EXPECT_EQ(logLines.last(),
              QStringLiteral("[SAP Code Generator] : FINISHED GENERATE \"ALV REPORT\" VBAK"));

    // Text File + FTP with the gateway answering no library text: generated all the same.
    transport.replyWith(sourceDocument(kStructureProgram));
    // Reopening as Outbound needs the two core replies; no reply is queued for the library this
    // time.
    transport.replyWith("");
    screen = open(QStringLiteral("Outbound"));
    loadVbak();
    screen->mOutputFields->setPlainText(QStringLiteral("VBELN"));
    // Text File + FTP still produces a whole program and no info message.
    screen->bFDelimiterText->click();
    screen->tasks().waitForDone();
    EXPECT_TRUE(prompter.infos.isEmpty()) << prompter.infos.join(u'\n').toStdString();
    EXPECT_EQ(screen->giReturn.first(), QStringLiteral("REPORT DELIMITER_TEXT_VBAK LINE-SIZE 256."));
}

TEST_F(CodeGeneratorScreen, OpenedModallyItHandsBackWhatItGenerated)
{
    transport.replyWith(sourceDocument(kStructureProgram));
    transport.replyWith("");
    QStringList seen;
    // A zero timer fires once runCodeGenerator's modal dialog runs its event loop; the lambda
    // finds the screen inside the dialog and drives it. ASSERT failures inside it only leave the
    // lambda.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *modal = dialog->findChild<TfrmSAPCode_Generator1 *>();
        ASSERT_NE(modal, nullptr);
        // The three values passed to runCodeGenerator reach the screen's fields unchanged.
        seen << modal->gvType << modal->gvSAPGateway << modal->gvToken;
        modal->tasks().waitForDone();
        modal->eStructureName->setText(QStringLiteral("VBAK"));
        modal->mSelectOptions->setPlainText(QStringLiteral("VBELN"));
        // Queued only after the core downloads finished, so it answers the RUN.
        transport.replyWith(resultReply(fixture(QStringLiteral("VBAK.txt"))));
        modal->bGetFields->click();
        modal->tasks().waitForDone();
        // A fragment closes the dialog, and runCodeGenerator returns it: the single SELECT-OPTIONS
        // line with the field's description as a comment.
        modal->bPSelectOptions->click();
    });
    const QStringList lines = runCodeGenerator(session, nullptr, QStringLiteral("QOR Report"),
                                               QStringLiteral("http://sap.test:9010"), QStringLiteral("T-9"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("QOR Report"), QStringLiteral("http://sap.test:9010"),
                                 QStringLiteral("T-9")}));
    EXPECT_EQ(lines, QStringList{QStringLiteral("SELECT-OPTIONS S_VBELN FOR VBAK-VBELN. \" Sales Document")});
    // Requests go to the gateway URL passed to runCodeGenerator.
    EXPECT_TRUE(transport.requests.last().url.startsWith(QStringLiteral("http://sap.test:9010")));
}

} // namespace
