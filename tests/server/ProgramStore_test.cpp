/*
 * Checks the program store against the demo programs that seedAbapDemo writes into a fresh
 * temporary directory for each test. Every test reaches the store through store(), which builds a
 * new ProgramStore over the same sap/programs/DEM.db file on each call, so each write is checked
 * by reading through a separate instance. The tests cover the transfer-text round trip, name
 * patterns in list, and how upsertSource and write create, replace and refuse programs.
 */
#include "server/demo/AbapDemo.h"
#include "server/sap/ProgramStore.h"

#include "src/format/StrictSplit.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kivo::server;

class ProgramStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // An empty QString from seedAbapDemo means the demo data was written.
        ASSERT_EQ(seedAbapDemo(QStringLiteral(KIVO_SOURCE_DIR "/data"), m_dir.path()), QString());
    }
    ProgramStore store() const { return ProgramStore(m_dir.filePath(QStringLiteral("sap/programs/DEM.db"))); }
    static QStringList names(const QList<ProgramHeader> &headers)
    {
        QStringList out;
        for (const ProgramHeader &h : headers)
            out << h.name;
        return out;
    }

    QTemporaryDir m_dir;
};

TEST_F(ProgramStoreTest, DemoProgramsCarryEverySectionKindAndRoundTripAsTransferTexts)
{
    QSet<QString> seen;
    const QList<ProgramHeader> all = store().list(QStringLiteral("*"));
    EXPECT_GE(all.size(), 10);
    // Each program must come back unchanged through its transfer text. The section names seen
    // across all programs must equal sectionNames() exactly, so every known kind appears in some
    // demo program.
    for (const ProgramHeader &h : all) {
        const auto program = store().read(h.name);
        ASSERT_TRUE(program.has_value()) << h.name.toStdString();
        for (auto it = program->sections.cbegin(); it != program->sections.cend(); ++it)
            seen.insert(it.key());
        const ProgramObject again = ProgramObject::fromTransferText(program->transferText());
        EXPECT_EQ(again.sections, program->sections) << h.name.toStdString();
        EXPECT_EQ(again.header.name, h.name);
        EXPECT_EQ(again.header.title, h.title);
    }
    EXPECT_EQ(seen,
              QSet<QString>(ProgramStore::sectionNames().cbegin(), ProgramStore::sectionNames().cend()));

    const auto dialog = store().read(QStringLiteral("zkivo_material_dialog"));
    ASSERT_TRUE(dialog.has_value());
    EXPECT_EQ(dialog->header.type, QStringLiteral("M"));
    EXPECT_TRUE(dialog->transferText().contains(
        QStringLiteral("[SCREENS_FLOWLOGIC]\r\nZKIVO_MATERIAL_DIALOG 0100;PROCESS BEFORE OUTPUT.\r\n")));
}

TEST_F(ProgramStoreTest, ListMatchesSapNamePatterns)
{
    // The cases show a lower-case pattern matching upper-case names and '+' standing for exactly
    // one character, as "+KIVO_HELLO" matches "ZKIVO_HELLO". A pattern that matches nothing gives
    // an empty list.
    const struct
    {
        QString pattern;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("ZKIVO_S*"), {QStringLiteral("ZKIVO_SALES_LIST")}},
        {QStringLiteral("y*"), {QStringLiteral("YKIVO_VENDOR_CITIES")}},
        {QStringLiteral("SAPLZ*"), {QStringLiteral("SAPLZKIVO_TOOLS")}},
        {QStringLiteral("+KIVO_HELLO"), {QStringLiteral("ZKIVO_HELLO")}},
        {QStringLiteral("ZNOTHING*"), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(names(store().list(c.pattern)), c.expected) << c.pattern.toStdString();
}

TEST_F(ProgramStoreTest, UploadCreatesThenReplacesTheSourceAndKeepsTheOtherParts)
{
    bool created = false;
    // A ';' inside a quoted literal and a line starting with '"' check that source lines survive
    // being stored as ';'-separated records.
    const QString source = QStringLiteral("REPORT zqor_demo.\r\nWRITE 'a;b'.\r\n\"comment\r\n");
    ASSERT_EQ(store().upsertSource(QStringLiteral("zqor_demo"), QStringLiteral("First"), source,
                                   QStringLiteral("DEVELOPER"), &created),
              QString());
    EXPECT_TRUE(created);
    auto program = store().read(QStringLiteral("ZQOR_DEMO"));
    ASSERT_TRUE(program.has_value());
    QStringList lines;
    // Field 1 of each SOURCE_CODE record is one source line. The program uploaded as "zqor_demo"
    // is read back under its upper-case name.
    for (const QString &record : program->sections.value(QStringLiteral("SOURCE_CODE")))
        lines << kivo::format::splitStrict(record, u';').value(1);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("REPORT zqor_demo."), QStringLiteral("WRITE 'a;b'."),
                                  QStringLiteral("\"comment")}));
    EXPECT_EQ(
        kivo::format::splitStrict(program->sections.value(QStringLiteral("SOURCE_ATTRIBUTE")).value(0), u';')
            .value(9),
        QStringLiteral("1"));

    // The dialog keeps its screens when its source is uploaded again.
    ASSERT_EQ(store().upsertSource(QStringLiteral("ZKIVO_MATERIAL_DIALOG"), QStringLiteral("New title"),
                                   QStringLiteral("PROGRAM zkivo_material_dialog."), QStringLiteral("OTHER"),
                                   &created),
              QString());
    EXPECT_FALSE(created);
    program = store().read(QStringLiteral("ZKIVO_MATERIAL_DIALOG"));
    EXPECT_EQ(program->header.title, QStringLiteral("New title"));
    // Replacing the source keeps the creator from the seed and records the new uploader as the
    // changer. The one-line source replaces the old lines, while both SCREENS records stay.
    EXPECT_EQ(program->header.createdBy, QStringLiteral("DEVELOPER"));
    EXPECT_EQ(program->header.changedBy, QStringLiteral("OTHER"));
    EXPECT_EQ(program->sections.value(QStringLiteral("SOURCE_CODE")).size(), 1);
    EXPECT_EQ(program->sections.value(QStringLiteral("SCREENS")).size(), 2);

    // A name containing a blank is refused with a non-empty error. CreateOnly refuses a name that
    // already exists but accepts the same object under a new name.
    EXPECT_FALSE(store().upsertSource(QStringLiteral("ZQOR_BAD NAME"), {}, source, {}).isEmpty());
    ProgramObject copy = *store().read(QStringLiteral("ZKIVO_HELLO"));
    EXPECT_TRUE(
        store().write(copy, ProgramStore::Write::CreateOnly).contains(QStringLiteral("exists already")));
    copy.header.name = QStringLiteral("ZKIVO_HELLO2");
    EXPECT_EQ(store().write(copy, ProgramStore::Write::CreateOnly), QString());
}

} // namespace
