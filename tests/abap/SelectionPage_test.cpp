/*
 * Tests the ABAP selection-screen reader and its HTML page builder. readSelectionInput turns one
 * source line into an optional input record, and selectionPageLines and selectionPage turn a whole
 * source into a table of text fields prefilled by PHP. Each table case compares every field and
 * prints the source line when it fails, so a change to keyword, label or default rules shows
 * exactly which declaration broke.
 */
#include "src/abap/SelectionPage.h"

#include <gtest/gtest.h>

using namespace kivo::abap;

namespace {

TEST(SelectionInput, DeclarationsOfTheSource)
{
    // One row per declaration: the source line and the name, label, default and kind flags it must
    // produce; an empty string means the field stays empty.
    struct Case
    {
        const char *line;
        const char *name;
        const char *label;
        const char *defaultValue;
        bool parameter;
        bool selectOption;
    };
    const Case cases[] = {
        {"PARAMETERS p_bukrs TYPE bukrs DEFAULT '1000'. \"Company code", "P_BUKRS", "Company code", "1000",
         true, false},
        {"SELECT-OPTIONS s_matnr FOR mara-matnr.", "S_MATNR", "S_MATNR", "", false, true},
        {"  parameters:    p_maxr   like sy-tabix default 100.", "P_MAXR", "P_MAXR", "100", true, false},
        // A later keyword names the input: FOR wins over TYPE.
        {"SELECT-OPTIONS s_d FOR sy-datum TYPE x.", "S_D", "S_D", "", false, true},
        // DEFAULT as the last word leaves no default.
        {"PARAMETERS p_x TYPE c DEFAULT", "P_X", "P_X", "", true, false},
        // Matched anywhere, also inside comments; a line with both words gets both rows.
        {"* PARAMETERS or SELECT-OPTIONS p_y TYPE i", "P_Y", "P_Y", "", true, true},
        // Without TYPE, LIKE or FOR there is no name.
        {"PARAMETERS p_flag AS CHECKBOX.", "", "", "", true, false},
    };
    for (const Case &c : cases) {
        // Latin-1 conversion is enough because every case line is plain ASCII.
        const std::optional<SelectionInput> in = readSelectionInput(QString::fromLatin1(c.line));
        // ASSERT ends the whole test on a missing result, since dereferencing an empty optional
        // below would be undefined.
        ASSERT_TRUE(in.has_value()) << c.line;
        EXPECT_EQ(in->name, QString::fromLatin1(c.name)) << c.line;
        EXPECT_EQ(in->label, QString::fromLatin1(c.label)) << c.line;
        EXPECT_EQ(in->defaultValue, QString::fromLatin1(c.defaultValue)) << c.line;
        EXPECT_EQ(in->parameter, c.parameter) << c.line;
        EXPECT_EQ(in->selectOption, c.selectOption) << c.line;
    }
    // The trailing blank belongs to the keyword.
    EXPECT_FALSE(readSelectionInput(QStringLiteral("DATA parameters_x TYPE i.")).has_value());
    // The quote right after the keyword means the required trailing blank never follows it, so no
    // input is read.
    EXPECT_FALSE(readSelectionInput(QStringLiteral("WRITE 'PARAMETERS'.")).has_value());
}

TEST(SelectionPage, RowsInSourceOrderWithEachDefaultOfItsOwn)
{
    // The label comes from the quoted comment after the statement, and S_MATNR has none, so its
    // name doubles as the label.
    const QString source = QStringLiteral("REPORT zdemo.\r\n"
                                          "PARAMETERS p_bukrs TYPE bukrs DEFAULT '1000'. \"Company code\r\n"
                                          "SELECT-OPTIONS s_matnr FOR mara-matnr.\r\n");
    // A select-option gives two fields, name plus -LOW and name plus -HIGH, and only LOW carries
    // the placeholder. The "  " lines are exact blank-indented separators the builder emits.
    const QStringList expected{
        QStringLiteral("<table class=\"saptable_selection\" style=\"width: 700px;\">"),
        QStringLiteral("  <tr>"),
        QStringLiteral("    <td style=\"text-align: left; width: 300px;\">Company code</td>"),
        QStringLiteral(
            "    <td style=\"text-align: left; width: 400px;\"><input type=\"text\" id=\"P_BUKRS\" "
            "placeholder=\"Company code\" name=\"P_BUKRS\""),
        QStringLiteral(
            "      value=\"<?php if (isset($_POST['P_BUKRS'])){ echo $_POST['P_BUKRS']; }else{echo "
            "'1000';}?>\"></td>"),
        QStringLiteral("  </tr>"),
        QStringLiteral("  "),
        QStringLiteral("  <tr>"),
        QStringLiteral("    <td style=\"text-align: left; width: 300px;\">S_MATNR</td>"),
        QStringLiteral(
            "    <td style=\"text-align: left; width: 400px;\"><input type=\"text\" id=\"S_MATNR-LOW\" "
            "placeholder=\"S_MATNR\" name=\"S_MATNR-LOW\""),
        QStringLiteral("      value=\"<?php if (isset($_POST['S_MATNR-LOW'])){ echo $_POST['S_MATNR-LOW']; "
                       "}else{echo '';}?>\">&nbsp;-"),
        QStringLiteral("    <input type=\"text\" id=\"S_MATNR-HIGH\" name=\"S_MATNR-HIGH\""),
        QStringLiteral("      value=\"<?php if (isset($_POST['S_MATNR-HIGH'])){ echo $_POST['S_MATNR-HIGH']; "
                       "}else{echo '';}?>\"></td>"),
        QStringLiteral("  "),
        QStringLiteral("  </tr>"),
        QStringLiteral("  "),
        QStringLiteral("</table>"),
    };
    EXPECT_EQ(selectionPageLines(source), expected);
    // The joined page ends with CRLF after the last line as well.
    EXPECT_EQ(selectionPage(source), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

TEST(SelectionPage, SourceWithoutDeclarationsIsAnEmptyTable)
{
    // With no declarations only the opening and closing table tags remain, with no separator lines
    // between them.
    EXPECT_EQ(selectionPageLines(QStringLiteral("REPORT z.\r\nWRITE 'x'.")),
              (QStringList{QStringLiteral("<table class=\"saptable_selection\" style=\"width: 700px;\">"),
                           QStringLiteral("</table>")}));
}

} // namespace
