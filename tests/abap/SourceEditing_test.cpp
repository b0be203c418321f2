/*
 * Tests the plain text helpers behind the ABAP source editor: the caret status text, finding the
 * word around a caret, commenting and uncommenting lines, keyword candidates and Tab completion,
 * completion insert text, a find that wraps around, reading an error line from a gateway reply,
 * and the hidden-source notice. Each test calls free functions from kivo::abap with literal input,
 * so no editor or widget is needed. Only the find test carries a result from one call into the
 * next, feeding each returned hit back in as the next start.
 */
#include "src/abap/SourceEditing.h"

#include <gtest/gtest.h>

using namespace kivo::abap;

namespace {

TEST(CaretPosition, EachNumberRightAlignedInThreePlaces)
{
    // Each number is right-aligned to three places but never cut, so 3 becomes "  3" while 1234
    // keeps all four digits and pushes the column part one place to the right.
    EXPECT_EQ(caretPositionText(3, 5), QStringLiteral("Line:   3   Col:   5"));
    EXPECT_EQ(caretPositionText(1234, 72), QStringLiteral("Line: 1234   Col:  72"));
}

TEST(WordAtCaret, OnlyTheBlankDelimitsAWord)
{
    // One case per row: the line text, the caret column counted in characters from the line start,
    // and the word wordAt must return for them.
    struct Case
    {
        const char *line;
        int column;
        const char *word;
    };
    // Columns 5 and 8 both give SELECT, so a caret inside the word or right after its last letter
    // picks the same word. A column past the end is kept on the line and does not yield an empty
    // word.
    const Case cases[] = {
        {"  SELECT * FROM mara", 5, "SELECT"},
        {"  SELECT * FROM mara", 8, "SELECT"},       // caret just after the word
        {"WRITE: / lv_x.", 14, "lv_x."},             // periods belong to the word
        {"CALL METHOD go->run( ).", 14, "go->run("}, // so do brackets
        {"a  b", 2, ""},                             // between two blanks
        {"abc\r\n", 3, "abc"},                       // the line break is not part of it
        {"", 0, ""},
        {"se", 99, "se"}, // a caret past the end stays on the line
    };
    // The streamed line and column name the failing case in the test output.
    for (const Case &c : cases)
        EXPECT_EQ(wordAt(QString::fromLatin1(c.line), c.column), QString::fromLatin1(c.word))
            << c.line << " @" << c.column;

    // The span is half-open. Start 2 is the S after the two blanks, and end 8 is one past the T,
    // so end - start is the word length 6.
    const WordSpan span = wordSpanAt(QStringLiteral("  SELECT * FROM"), 5);
    EXPECT_EQ(span.start, 2);
    EXPECT_EQ(span.end, 8);
}

TEST(CommentLines, EveryLineGetsAQuoteAndALineBreak)
{
    // Every line gets a double quote in front and a CRLF after, including the last line that had
    // none. A trailing CRLF in the input does not add an empty commented line, as the second case
    // shows.
    EXPECT_EQ(commentLines(QStringLiteral("a\r\nb")), QStringLiteral("\"a\r\n\"b\r\n"));
    EXPECT_EQ(commentLines(QStringLiteral("  x\r\n")), QStringLiteral("\"  x\r\n"));
    // An empty selection gives no value rather than a lone quote, so a caller can tell that there
    // was nothing to comment.
    EXPECT_FALSE(commentLines(QString()).has_value());
}

TEST(UncommentLines, RemovesOneLeadingMarkFromEachLine)
{
    // Only the first character is looked at. An asterisk, a double quote or a blank there is
    // dropped, so "  c" keeps one of its blanks and "d" stays whole. Every output line ends in
    // CRLF.
    EXPECT_EQ(uncommentLines(QStringLiteral("*a\r\n\"b\r\n  c\r\nd")),
              QStringLiteral("a\r\nb\r\n c\r\nd\r\n"));
    // One mark per line at most: a line opened by two quotes keeps the second.
    EXPECT_EQ(uncommentLines(QStringLiteral("\"\"twice")), QStringLiteral("\"twice\r\n"));
    EXPECT_FALSE(uncommentLines(QString()).has_value());
}

// The one-letter S and the two spellings of SELECT-OPTIONS let one list test the minimum prefix,
// case folding and the order of the result.
const QStringList keywords{QStringLiteral("SELECT"), QStringLiteral("SET"), QStringLiteral("select-options"),
                           QStringLiteral("SORT"),   QStringLiteral("S"),   QStringLiteral("SELECT-OPTIONS")};

TEST(KeywordCandidates, TwoLettersMatchInAnyCaseInFileOrder)
{
    // A prefix shorter than two letters yields nothing, even though "s" would match every entry in
    // the list.
    EXPECT_TRUE(keywordCandidates(keywords, QStringLiteral("s")).isEmpty());
    EXPECT_TRUE(keywordCandidates(keywords, QString()).isEmpty());
    // Matching is a case-insensitive prefix test. Entries keep their own spelling and their list
    // order, and the two SELECT-OPTIONS spellings both stay. SORT and S fail the "se" prefix.
    EXPECT_EQ(keywordCandidates(keywords, QStringLiteral("se")),
              (QStringList{QStringLiteral("SELECT"), QStringLiteral("SET"), QStringLiteral("select-options"),
                           QStringLiteral("SELECT-OPTIONS")}));
    // A prefix longer than every entry matches nothing.
    EXPECT_TRUE(keywordCandidates(keywords, QStringLiteral("selectx")).isEmpty());
}

TEST(TabCompletion, FirstCandidateUnlessItIsTheWordItself)
{
    const QStringList both{QStringLiteral("SELECT"), QStringLiteral("SELECT-OPTIONS")};
    // When the first candidate is already the typed word, the next one is offered. Pressing Tab on
    // SELECT therefore moves on to SELECT-OPTIONS.
    EXPECT_EQ(tabCompletion(both, QStringLiteral("SELECT")), QStringLiteral("SELECT-OPTIONS"));
    EXPECT_EQ(tabCompletion(both, QStringLiteral("sel")), QStringLiteral("SELECT"));
    // The comparison is exact: a lower-case word is completed to the entry's spelling.
    EXPECT_EQ(tabCompletion(both, QStringLiteral("select")), QStringLiteral("SELECT"));
    // The only candidate is the word: the word stays instead of becoming a blank.
    EXPECT_EQ(tabCompletion({QStringLiteral("SELECT")}, QStringLiteral("SELECT")), QStringLiteral("SELECT"));
    // An empty candidate list gives no value, so the caller leaves the text as it is.
    EXPECT_FALSE(tabCompletion({}, QStringLiteral("SELECT")).has_value());
}

TEST(CompletionInsertText, AcceleratorMarksGoAndABlankFollows)
{
    // Ampersands are accelerator marks and are removed; "A&&B" loses both of them. A blank is
    // appended so that typing can go on after the inserted text.
    EXPECT_EQ(completionInsertText(QStringLiteral("&LOOP AT")), QStringLiteral("LOOP AT "));
    EXPECT_EQ(completionInsertText(QStringLiteral("A&&B")), QStringLiteral("AB "));
}

TEST(FindInSource, GoesOnAfterEachHitAndRestartsAfterTheLast)
{
    const QString text = QStringLiteral("abc ABC xyz abC");
    const QString needle = QStringLiteral("aBc");
    // Hits are 1-based and matched in any case, so "abc" at index 0 reports 1. A start of 0
    // searches from the top. Any other start is taken as the previous hit, and the search resumes
    // after its whole length.
    FindOutcome step = findInSource(text, needle, 0);
    EXPECT_EQ(step.hit, 1);
    step = findInSource(text, needle, step.hit);
    EXPECT_EQ(step.hit, 5);
    step = findInSource(text, needle, step.hit);
    EXPECT_EQ(step.hit, 13);
    step = findInSource(text, needle, step.hit);
    // After the last hit the result is 0 with a "no further" message. Feeding that 0 back in
    // restarts from the top, as the next check shows.
    EXPECT_EQ(step.hit, 0);
    EXPECT_EQ(step.missMessage, QStringLiteral("There are no further occurences of \"aBc\" in Memo1."));
    EXPECT_EQ(findInSource(text, needle, step.hit).hit, 1);

    // A needle found nowhere also gives 0, but with the "Could not find" wording, which tells
    // "none at all" apart from "none further".
    const FindOutcome none = findInSource(text, QStringLiteral("qq"), 0);
    EXPECT_EQ(none.hit, 0);
    EXPECT_EQ(none.missMessage, QStringLiteral("Could not find \"qq\" in Text."));
    // Overlapping hits are skipped: the search goes on after the whole previous hit.
    EXPECT_EQ(findInSource(QStringLiteral("aaaa"), QStringLiteral("aa"), 1).hit, 3);
}

TEST(ErrorLineNumber, TheNumberAtTheEndOfAReplyThatNamesALine)
{
    // A line of 0 stands for no value from errorLineNumber; value_or(0) maps the empty result onto
    // it.
    struct Case
    {
        const char *reply;
        int lineCount;
        int line; // 0: shown as a message
    };
    // Only the exact text "Line = " followed by a number counts, and blanks before the digits are
    // allowed. The number must lie from 1 up to lineCount: 21 of 20 and 0 both give no value. A
    // reply with a diagnostics block still takes its line from the trailing label.
    const Case cases[] = {
        {"Error : \"lv_b\" not found\r\nLine =       12", 20, 12},
        {"Line = 12", 20, 12},
        {"[DIAGNOSTICS]\r\n4;1;Error;x\r\n[END-DIAGNOSTICS]\r\nLine =        4\r\n", 20, 4},
        {"Program checked, no errors", 20, 0},
        {"Line = abc", 20, 0},
        {"Line = ", 20, 0},
        {"Line =       21", 20, 0}, // past the end of the source
        {"Line =        0", 20, 0},
        {"Line =12", 20, 0}, // no "Line = " at all
    };
    for (const Case &c : cases) {
        const std::optional<int> line = errorLineNumber(QString::fromLatin1(c.reply), c.lineCount);
        EXPECT_EQ(line.value_or(0), c.line) << c.reply;
    }
}

TEST(HiddenSource, FiveLinesNamingTheCreator)
{
    // Splitting on CRLF gives exactly five parts, so the notice has no line break after its
    // closing rule.
    const QStringList lines = hiddenSourceText(QStringLiteral("a@x.org")).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5);
    // The rule is an asterisk followed by 69 dashes, and the last line repeats it exactly.
    EXPECT_EQ(lines.at(0), u'*' + QString(69, u'-'));
    EXPECT_EQ(lines.at(1), QStringLiteral("\" Hidden SourceCode."));
    // The creator text sits between single quotes, followed by one trailing blank.
    EXPECT_EQ(lines.at(2), QStringLiteral("\" Please contact 'a@x.org' "));
    EXPECT_EQ(lines.at(3), QStringLiteral("\" Then press 'View' button for display SourceCode."));
    EXPECT_EQ(lines.at(4), lines.at(0));
}

} // namespace
