/*
 * Tests the ABAP lexer alone and the CodeEditor built on QScintilla: token styles per byte,
 * restyling of a 50000-line document held to the shown region, lexer and right edge per language,
 * CR LF line ends and character offsets over UTF-8 text, the error line, selection by line text,
 * the read-only paper, and markers with their underlines. Lines given to the editor's own methods
 * count from 1; QScintilla's positions and markersAtLine count from 0.
 */
#include "src/ui/AbapLexer.h"
#include "src/ui/CodeEditor.h"

#include <QSignalSpy>
#include <QTest>
#include <Qsci/qscilexersql.h>

#include <gtest/gtest.h>

namespace {

using namespace kivo;
using Style = AbapLexer::Style;

// One letter per byte: . default, c comment, n number, s string, y symbol, k keyword.
QString styleLetters(const AbapLexer &lexer, const QByteArray &text)
{
    // styleBytes gives one style per byte of the UTF-8 text, and the value indexes the letter
    // string, so 0 reads '.' and 5 reads 'k'; in "Größe 10 1x" the ö and the ß take two letters
    // each, 7 for the word.
    const QByteArray styles = lexer.styleBytes(text);
    QString letters;
    for (char s : styles)
        letters += QChar::fromLatin1(".cnsyk"[int(s)]);
    return letters;
}

TEST(AbapLexer, StylesEachKindOfToken)
{
    const AbapLexer lexer;
    // The cases show the rules: a doubled quote or backtick stays inside its string, a double
    // quote starts a comment to the line end, a template runs from | to | with \| and { b }
    // inside, an unclosed quote runs to the end, keywords match in any case and may hold a hyphen,
    // and 1x is no number.
    const struct
    {
        const char *text;
        const char *styles;
    } cases[] = {
        {"* WRITE 'x'.", "cccccccccccc"},
        {" * x", ".y.."}, // "*" outside column 1 is a symbol
        {"WRITE 'it''s'. \" ok", "kkkkk.sssssssy.cccc"},
        {"lv_n = 42 + `a``b`.", ".....y.nn.y.ssssssy"},
        {"x = |a\\|{ b }c|.", "..y.sssssssssssy"},
        {"SELECT-OPTIONS s FOR sy-datum.", "kkkkkkkkkkkkkk...kkk.........y"},
        {"write: / 'open", "kkkkky.y.sssss"},
        {"Größe 10 1x", "........nn..."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(styleLetters(lexer, c.text), QString::fromLatin1(c.styles)) << c.text;
}

// Each line ends with CR LF, so the text ends with an empty line after the last one, and "line i"
// sits on line i counted from 1.
QString numberedLines(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("WRITE: / 'line %1'. \" comment\r\n").arg(i);
    return text;
}

TEST(AbapLexer, AnEditInTheMiddleRestylesOnlyWhatIsShown)
{
    CodeEditor editor(CodeEditor::Language::Abap);
    editor.resize(600, 400);
    editor.setSourceText(numberedLines(50000));
    editor.show();
    editor.setCursorPosition(25000, 0);
    editor.ensureLineVisible(25000);
    QTest::qWait(0);
    editor.viewport()->repaint();

    editor.insert(QStringLiteral("x"));
    editor.viewport()->repaint();
    const long styledTo = editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
    const long lineAfterView = editor.positionFromLineIndex(25000 + editor.visibleLineCount() + 50, 0);
    EXPECT_LT(styledTo, lineAfterView);
    // The edited line itself got its colours: "xWRITE" is no keyword, its comment still is one.
    const auto styleAt = [&](int index) {
        return editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT,
                                    editor.positionFromLineIndex(25000, index));
    };
    EXPECT_EQ(styleAt(1), long(Style::Default));
    // lineText counts from 1, so 25001 is the edited line, and the quote's index already includes
    // the inserted x.
    EXPECT_EQ(styleAt(int(editor.lineText(25001).indexOf(u'"'))), long(Style::Comment));
}

TEST(CodeEditor, LanguagesChooseLexerAndRightMargin)
{
    CodeEditor editor(CodeEditor::Language::Abap);
    EXPECT_TRUE(qobject_cast<AbapLexer *>(editor.lexer()));
    EXPECT_EQ(editor.edgeMode(), QsciScintilla::EdgeLine);
    EXPECT_EQ(editor.edgeColumn(), 72);
    EXPECT_GE(editor.marginWidth(0), 40);

    // AbapOutput keeps the ABAP lexer with the Output palette, which colours strings differently,
    // and drops the edge line; Html brings the edge back.
    editor.setLanguage(CodeEditor::Language::AbapOutput);
    auto *output = qobject_cast<AbapLexer *>(editor.lexer());
    ASSERT_TRUE(output);
    EXPECT_EQ(output->palette(), AbapLexer::Palette::Output);
    EXPECT_EQ(editor.edgeMode(), QsciScintilla::EdgeNone);
    EXPECT_NE(output->defaultColor(Style::String), AbapLexer().defaultColor(Style::String));

    editor.setLanguage(CodeEditor::Language::Sql);
    EXPECT_TRUE(qobject_cast<QsciLexerSQL *>(editor.lexer()));
    editor.setLanguage(CodeEditor::Language::Html);
    EXPECT_EQ(editor.edgeMode(), QsciScintilla::EdgeLine);
}

TEST(CodeEditor, KeepsWindowsLineEndsAndCountsCharactersNotBytes)
{
    CodeEditor editor(CodeEditor::Language::Abap);
    editor.setSourceText(QStringLiteral("REPORT z.\n\" Größe\nWRITE 'ä'."));
    EXPECT_EQ(editor.sourceText(), QStringLiteral("REPORT z.\r\n\" Größe\r\nWRITE 'ä'."));
    EXPECT_EQ(editor.lineText(2), QStringLiteral("\" Größe"));
    EXPECT_TRUE(editor.lineText(4).isEmpty());

    QSignalSpy moved(&editor, &CodeEditor::caretMoved);
    editor.setCursorPosition(1, 6); // after "Größe" minus the last letter
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_EQ(moved.last().at(0).toInt(), 2);
    EXPECT_EQ(moved.last().at(1).toInt(), 7);
    EXPECT_EQ(editor.caretOffset(), 11 + 6);

    editor.selectCharacters(11 + 2, 4);
    EXPECT_EQ(editor.selectedText(), QStringLiteral("Größ"));
    editor.replaceCharacters(11 + 2, 4, QStringLiteral("Maß"));
    EXPECT_EQ(editor.lineText(2), QStringLiteral("\" Maße"));
}

TEST(CodeEditor, ErrorLineIsRedAndNearTheTopUntilTheNextClick)
{
    CodeEditor editor(CodeEditor::Language::Abap);
    editor.resize(500, 200);
    editor.setSourceText(numberedLines(40));
    editor.show();
    editor.showErrorLine(12);
    EXPECT_EQ(editor.selectedText(), QStringLiteral("WRITE: / 'line 12'. \" comment"));
    EXPECT_TRUE(editor.isErrorSelectionShown());
    EXPECT_EQ(editor.firstVisibleLine(), 10);

    QSignalSpy clicked(&editor, &CodeEditor::textClicked);
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_FALSE(editor.isErrorSelectionShown());

    editor.showErrorLine(42); // past the end (41 lines, the last one empty): nothing to show
    EXPECT_FALSE(editor.isErrorSelectionShown());
}

TEST(CodeEditor, SelectLineTextTakesTheFirstEqualLine)
{
    CodeEditor editor;
    editor.setSourceText(QStringLiteral("a\r\nwrite x.\r\nb\r\nWRITE X."));
    editor.selectLineText(4);
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    editor.getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    EXPECT_EQ(lineFrom, 1);
    EXPECT_EQ(indexTo, 8);
}

TEST(CodeEditor, ReadOnlyViewsUseTheInfoPaper)
{
    CodeEditor editor(CodeEditor::Language::Abap);
    const QColor base = editor.lexer()->paper(AbapLexer::Default);
    editor.setReadOnlyView(true);
    EXPECT_TRUE(editor.isReadOnly());
    EXPECT_EQ(editor.lexer()->paper(AbapLexer::Keyword), QPalette().color(QPalette::ToolTipBase));
    editor.setReadOnlyView(false);
    EXPECT_EQ(editor.lexer()->paper(AbapLexer::Comment), base);
}

TEST(CodeEditor, MarkersOnTheirLinesAndUnderlinedFromTheirColumn)
{
    CodeEditor editor(CodeEditor::Language::Abap);
    editor.setSourceText(QStringLiteral("REPORT z.\r\nWRITE lv_b.\r\nWRITE 'x'."));
    editor.setMarkers({{2, 7, true, QStringLiteral("\"lv_b\" not found")},
                       {3, 0, false, QStringLiteral("w")},
                       {9, 1, true, QStringLiteral("outside")}});
    EXPECT_EQ(editor.markersAtLine(1), 1u << 1);
    EXPECT_EQ(editor.markersAtLine(2), 1u << 2);
    EXPECT_GT(editor.marginWidth(1), 0);
    const auto indicatorAt = [&](int line, int index, int indicator) {
        return editor.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator,
                                    long(editor.positionFromLineIndex(line, index)));
    };
    EXPECT_EQ(indicatorAt(1, 7, 8), 1);
    EXPECT_EQ(indicatorAt(1, 4, 8), 0);
    EXPECT_EQ(indicatorAt(2, 0, 9), 1);

    editor.clearMarkers();
    EXPECT_EQ(editor.markersAtLine(1), 0u);
    EXPECT_EQ(indicatorAt(1, 7, 8), 0);
    // Margin 1 takes width only while markers exist.
    EXPECT_EQ(editor.marginWidth(1), 0);
}

} // namespace
