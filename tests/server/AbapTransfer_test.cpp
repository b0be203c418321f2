/*
 * Tests the gateway's ABAP transfer replies against a ProgramStore kept in a temporary directory.
 * An upload text is built from one sample TransferText and wrapped in an inbound payload. That
 * payload goes through inboundReply with a fixed grant, and the result is read back through
 * abapDownloadReply and abapListReply. The fixture gives each test its own store file, so nothing
 * stored by one test is seen by another. The cases cover renaming on restore, replacing only the
 * groups that were sent, refusals that leave the store as it was, and the name checks for customer
 * programs and payload object names.
 */
#include "server/sap/AbapTransfer.h"
#include "src/format/TransferText.h"
#include "src/format/UploadText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kivo::server;
using kivo::format::TransferSection;
using kivo::format::TransferText;
using kivo::format::UploadRequest;

// Fixed grant passed to every inbound call; its values come back in the expectations: DEM and 100
// in the created message, DEVELOPER as the listed author.
const SapTokenGrant kGrant{QStringLiteral("dev@acme.example"), QStringLiteral("ACME"), QStringLiteral("DEM"),
                           QStringLiteral("100"), QStringLiteral("DEVELOPER")};

// A program with an include and a screen, as a download would carry it.
TransferText sample()
{
    // The include ZPROG_TOP is a record key and also appears inside the source of ZPROG, and its
    // own source quotes ZPROG; the rename test relies on this to show that only record keys
    // change.
    TransferText t;
    t.setLines(TransferSection::SourceCode,
               {QStringLiteral("ZPROG;REPORT zprog."), QStringLiteral("ZPROG;INCLUDE zprog_top."),
                QStringLiteral("ZPROG_TOP;DATA gv \"ZPROG\" TYPE i.")});
    t.setLines(TransferSection::SourceAttribute,
               {QStringLiteral("ZPROG;A;;;;;;;;1"), QStringLiteral("ZPROG_TOP;A;;;;;;;;I")});
    t.setLines(TransferSection::SourceTitle, {QStringLiteral("ZPROG;E;The program")});
    t.setLines(TransferSection::Screens, {QStringLiteral("ZPROG;0100;;0100")});
    // The flow logic key joins program and screen with a space rather than a semicolon, and a
    // rename must still rewrite its program part.
    t.setLines(TransferSection::ScreensFlowLogic, {QStringLiteral("ZPROG 0100;PROCESS BEFORE OUTPUT.")});
    // This record starts with no program name, so it comes back unchanged after a rename.
    t.setLines(TransferSection::CuaSta, {QStringLiteral("MAIN;000001;D")});
    t.setLines(TransferSection::TextElements, {QStringLiteral("ZPROG;E;R;;Title")});
    return t;
}

// Builds the argument list inboundReply takes: eight header fields, then the upload text split
// into lines by transferLines. The fifth field ends in a tilde; transferObjectName, tested at the
// end, trims that field and drops the tilde.
QStringList inboundPayload(const UploadRequest &request)
{
    return QStringList{QStringLiteral("TOKEN"),
                       QStringLiteral("ZQOR_CORE"),
                       QStringLiteral("INBOUND"),
                       QStringLiteral("REALTIME"),
                       QStringLiteral("ZPROG.qor~"),
                       QString(),
                       QString(),
                       QStringLiteral("ZPROG.qor")} +
           kivo::format::transferLines(kivo::format::writeUploadText(request));
}

// Every request starts from the same sample. The package is given in lower case, and the created
// reply reports it as $TMP. replace defaults to false, so a second upload of a stored program is
// refused unless the caller sets it.
UploadRequest upload(const QList<kivo::format::SourceRename> &renames, bool replace = false)
{
    UploadRequest r;
    r.program = QStringLiteral("ZPROG");
    r.package = QStringLiteral("$tmp");
    r.replace = replace;
    r.renames = renames;
    r.sections = sample();
    return r;
}

class AbapTransfer : public ::testing::Test
{
protected:
    // dir must be declared before store, because members are built in declaration order and the
    // store's path is taken from dir.
    QTemporaryDir dir;
    ProgramStore store{dir.filePath(QStringLiteral("programs/DEM.db"))};
};

TEST_F(AbapTransfer, RestoreUnderNewNamesDownloadsTheSameRecordsUnderThoseNames)
{
    // Both names a record can start with are renamed, the program and its include.
    const QString reply =
        inboundReply(store,
                     inboundPayload(upload({{QStringLiteral("ZPROG"), QStringLiteral("YPROG")},
                                            {QStringLiteral("ZPROG_TOP"), QStringLiteral("YPROG_TOP")}})),
                     kGrant);
    // The counts follow from the sample: one include, ZPROG_TOP, and one screen, 0100.
    EXPECT_EQ(
        reply,
        QStringLiteral("Program YPROG created in DEM client 100, package $TMP (1 includes, 1 screens)\r\n"));

    const TransferText back =
        TransferText::fromText(abapDownloadReply(store, QStringLiteral("yprog"), QStringLiteral("DEM")));
    EXPECT_EQ(back.lines(TransferSection::SourceCode),
              (QStringList{QStringLiteral("YPROG;REPORT zprog."), QStringLiteral("YPROG;INCLUDE zprog_top."),
                           QStringLiteral("YPROG_TOP;DATA gv \"ZPROG\" TYPE i.")}))
        << "names change at the start of a record only, never inside the source";
    EXPECT_EQ(back.lines(TransferSection::ScreensFlowLogic),
              QStringList{QStringLiteral("YPROG 0100;PROCESS BEFORE OUTPUT.")});
    EXPECT_EQ(back.lines(TransferSection::CuaSta), QStringList{QStringLiteral("MAIN;000001;D")});
    EXPECT_EQ(back.lines(TransferSection::TextElements), QStringList{QStringLiteral("YPROG;E;R;;Title")});
    // The sample sets no object tree; on download one is filled in, and it lists the renamed
    // include under the renamed program.
    EXPECT_TRUE(back.lines(TransferSection::ObjectTree).contains(QStringLiteral("YPROG;INCL;YPROG_TOP;03")));

    const QString list = abapListReply(store, QStringLiteral("Y*"), QStringLiteral("DEM"));
    ASSERT_TRUE(list.startsWith(QStringLiteral("1 programs matching Y* in DEM\r\n")));
    const auto record = kivo::format::readAbapListRecord(kivo::format::transferLines(list).value(1));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, QStringLiteral("YPROG"));
    // The description comes from the sample's SourceTitle line.
    EXPECT_EQ(record->description, QStringLiteral("The program"));
    EXPECT_EQ(record->author, QStringLiteral("DEVELOPER"));
    // A restore under new names keeps nothing under the old name.
    EXPECT_TRUE(abapDownloadReply(store, QStringLiteral("ZPROG"), QStringLiteral("DEM"))
                    .startsWith(u"Error : program ZPROG not found"));
}

TEST_F(AbapTransfer, ReplaceKeepsThePartsNotSentAndRefusalsChangeNothing)
{
    ASSERT_TRUE(inboundReply(store, inboundPayload(upload({})), kGrant).startsWith(u"Program ZPROG created"));
    UploadRequest again = upload({});
    again.sections.setLines(TransferSection::SourceCode, {QStringLiteral("ZPROG;REPORT zprog. \" new")});
    // groups says which parts the upload carries. Only the first one is sent here, and it holds
    // the source code, so screens and the other parts stay as stored once replace is allowed.
    again.groups = {true, false, false, false};
    // Without replace, an upload for a program that is already stored is refused.
    EXPECT_TRUE(inboundReply(store, inboundPayload(again), kGrant).contains(u"exists already in DEM"));
    again.replace = true;
    EXPECT_TRUE(inboundReply(store, inboundPayload(again), kGrant).startsWith(u"Program ZPROG replaced"));
    const TransferText back =
        TransferText::fromText(abapDownloadReply(store, QStringLiteral("ZPROG"), QStringLiteral("DEM")));
    EXPECT_EQ(back.lines(TransferSection::SourceCode),
              QStringList{QStringLiteral("ZPROG;REPORT zprog. \" new")});
    EXPECT_EQ(back.lines(TransferSection::Screens), QStringList{QStringLiteral("ZPROG;0100;;0100")})
        << "screens were not sent";

    // Each refused upload pairs a reason, the package to use and a piece of the expected error
    // text.
    struct Case
    {
        const char *why;
        QList<kivo::format::SourceRename> renames;
        QString package;
        QString error;
    };
    const Case cases[] = {
        {"outside the customer namespace",
         {{QStringLiteral("ZPROG"), QStringLiteral("RSPROG")}},
         QStringLiteral("$TMP"),
         QStringLiteral("RSPROG is outside the customer namespace")},
        {"empty new name",
         {{QStringLiteral("ZPROG"), QStringLiteral("YPROG")}, {QStringLiteral("ZPROG_TOP"), QString()}},
         QStringLiteral("$TMP"),
         QStringLiteral("ZPROG_TOP has no new name")},
        {"invalid name",
         {{QStringLiteral("ZPROG"), QStringLiteral("Y PROG")}},
         QStringLiteral("$TMP"),
         QStringLiteral("is not valid")},
        {"two names alike",
         {{QStringLiteral("ZPROG"), QStringLiteral("YSAME")},
          {QStringLiteral("ZPROG_TOP"), QStringLiteral("YSAME")}},
         QStringLiteral("$TMP"),
         QStringLiteral("both be named YSAME")},
        {"SAP package",
         {{QStringLiteral("ZPROG"), QStringLiteral("YNEW")}},
         QStringLiteral("SAPPKG"),
         QStringLiteral("package SAPPKG is not a customer package")},
    };
    for (const Case &c : cases) {
        UploadRequest r = upload(c.renames);
        r.package = c.package;
        // Every case must fail with a reply that starts with "Error : " and names its reason.
        const QString reply = inboundReply(store, inboundPayload(r), kGrant);
        EXPECT_TRUE(reply.startsWith(u"Error : ") && reply.contains(c.error))
            << c.why << ": " << qPrintable(reply);
    }
    // After all the refusals, the list of every program still has two line breaks, one summary
    // line and one record, so no refused upload stored anything.
    EXPECT_EQ(abapListReply(store, QStringLiteral("*"), QStringLiteral("DEM")).count(u'\n'), 2)
        << "only ZPROG is stored";
    UploadRequest noSource = upload({{QStringLiteral("ZPROG"), QStringLiteral("YOTHER")}});
    // Without the source group, creating the new program YOTHER is refused.
    noSource.groups = {false, true, false, false};
    EXPECT_TRUE(inboundReply(store, inboundPayload(noSource), kGrant).contains(u"the source code is needed"));
    // A payload body that is a single plain line is refused, because the upload text lacks its
    // [PARAMETER] section.
    EXPECT_TRUE(inboundReply(store,
                             {QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("INBOUND"),
                              QStringLiteral("REALTIME"), QStringLiteral("x~"), QString(), QString(),
                              QStringLiteral("x"), QStringLiteral("nothing")},
                             kGrant)
                    .startsWith(u"Error : the upload text has no [PARAMETER]"));
}

TEST(AbapTransferNames, CustomerNamesAndPayloadNames)
{
    // The two lists pin the rule down by example: a prefix such as SAPL, SAPM, L or M counts only
    // when the rest starts with Z or Y, and a slash namespace needs a program name after it.
    for (const char *name :
         {"ZPROG", "YPROG", "SAPLZFG", "SAPMYDIALOG", "LZFGTOP", "MZDIALOGTOP", "/ACME/PROG"})
        EXPECT_TRUE(isCustomerProgramName(QString::fromLatin1(name))) << name;
    for (const char *name : {"RSPARAM", "SAPLSFG", "LSFGTOP", "/ACME", "AZPROG"})
        EXPECT_FALSE(isCustomerProgramName(QString::fromLatin1(name))) << name;
    // The fifth field is trimmed and its trailing tilde dropped; a list too short to reach that
    // field gives an empty name.
    EXPECT_EQ(transferObjectName({QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("RUN"),
                                  QStringLiteral("REALTIME"), QStringLiteral(" Z*~ ")}),
              QStringLiteral("Z*"));
    EXPECT_TRUE(transferObjectName({QStringLiteral("T")}).isEmpty());
}

} // namespace
