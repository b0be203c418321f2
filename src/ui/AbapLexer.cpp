/*
 * Highlights ABAP source in a QScintilla editor. Scintilla calls styleText with a byte range; it
 * reads those bytes from the document, styleBytes splits them into lines, styleLine gives every
 * byte a style, and the result is written back in one call. No state carries from one line to the
 * next, so a literal or comment never spans lines. Keywords are kept as upper-case UTF-8 bytes,
 * seeded from the built-in list in the constructor and extended by addKeywords, and isKeyword
 * matches them case-insensitively. The palette chosen at construction only changes colours, giving
 * the output view a different scheme from the editor.
 */
#include "src/ui/AbapLexer.h"

#include "src/ui/CodeEditor.h"

#include <QFont>
#include <QPalette>
#include <Qsci/qsciscintilla.h>

namespace kivo {

namespace {

bool isLetter(unsigned char c)
{
    // Bytes of 0x80 and above count as letters, so the bytes of a UTF-8 character stay inside one
    // word rather than becoming symbols.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isWordCharacter(unsigned char c)
{
    return isLetter(c) || isDigit(c);
}

bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Styles one line (without its line end) into `styles`.
void styleLine(const AbapLexer &lexer, const unsigned char *text, qsizetype length, char *styles)
{
    auto fill = [&](qsizetype from, qsizetype to, AbapLexer::Style style) {
        std::fill(styles + from, styles + to, char(style));
    };
    // Only a '*' in the first column makes the whole line a comment; a '*' anywhere else falls
    // through to the symbol case.
    if (length > 0 && text[0] == '*') {
        fill(0, length, AbapLexer::Comment);
        return;
    }
    qsizetype i = 0;
    while (i < length) {
        const unsigned char c = text[i];
        if (c == '"') {
            fill(i, length, AbapLexer::Comment);
            return;
        }
        // An unclosed literal runs to the line end because j stops at length. For 'it''s' the
        // doubled quote is skipped two bytes at a time and j ends just past the last quote.
        if (c == '\'' || c == '`') {
            // A doubled quote inside the literal stands for the quote itself.
            qsizetype j = i + 1;
            while (j < length) {
                if (text[j] == c) {
                    if (j + 1 < length && text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            fill(i, j, AbapLexer::String);
            i = j;
            continue;
        }
        if (c == '|') {
            // A string template; "\|" does not close it.
            qsizetype j = i + 1;
            // A backslash skips the next byte only when one exists, so a trailing backslash cannot
            // step past the line.
            while (j < length && text[j] != '|')
                j += text[j] == '\\' && j + 1 < length ? 2 : 1;
            // The +1 takes in the closing bar; min keeps an unterminated template inside the line.
            j = std::min(j + 1, length);
            fill(i, j, AbapLexer::String);
            i = j;
            continue;
        }
        if (isWordCharacter(c)) {
            // Hyphens join words (SELECT-OPTIONS, sy-subrc); "~" joins interface components.
            qsizetype j = i + 1;
            // A word that starts with a digit stays a number while every byte is a digit, and
            // hyphens never join it: "10-5" gives Number, Symbol, Number, while "sy-subrc" is one
            // Default word.
            bool digitsOnly = isDigit(c);
            while (j < length) {
                if (isWordCharacter(text[j])) {
                    digitsOnly = digitsOnly && isDigit(text[j]);
                    ++j;
                } else if ((text[j] == '-' || text[j] == '~') && j + 1 < length &&
                           isWordCharacter(text[j + 1]) && !digitsOnly) {
                    ++j;
                } else {
                    break;
                }
            }
            // The whole joined run is looked up, so "SELECT-OPTIONS" matches its keyword entry as
            // one word.
            const QByteArrayView word(reinterpret_cast<const char *>(text + i), j - i);
            fill(i, j,
                 digitsOnly              ? AbapLexer::Number
                 : lexer.isKeyword(word) ? AbapLexer::Keyword
                                         : AbapLexer::Default);
            i = j;
            continue;
        }
        // Blanks and any other byte are styled one at a time.
        styles[i] = char(isBlank(c) ? AbapLexer::Default : AbapLexer::Symbol);
        ++i;
    }
}

} // namespace

AbapLexer::AbapLexer(Palette palette, QObject *parent)
    : QsciLexerCustom(parent)
    , m_palette(palette)
{
    addKeywords(builtInKeywords());
}

QString AbapLexer::description(int style) const
{
    switch (style) {
    case Default:
        return QStringLiteral("Default");
    case Comment:
        return QStringLiteral("Comment");
    case Number:
        return QStringLiteral("Number");
    case String:
        return QStringLiteral("String");
    case Symbol:
        return QStringLiteral("Symbol");
    case Keyword:
        return QStringLiteral("Keyword");
    default:
        return QString();
    }
}

QColor AbapLexer::defaultColor(int style) const
{
    // Palette::Output swaps the colours of strings, symbols and keywords; comments and numbers
    // look the same in both palettes.
    const bool output = m_palette == Palette::Output;
    switch (style) {
    case Comment:
        return QColor(0x80, 0x80, 0x00); // olive
    case Number:
        return QColor(0x00, 0x00, 0x80); // navy
    case String:
        return output ? QColor(0x80, 0x00, 0x80) : QColor(0x00, 0x80, 0x00);
    case Symbol:
        return output ? QColor(Qt::blue) : QColor(Qt::red);
    case Keyword:
        return output ? QPalette().color(QPalette::WindowText) : QColor(Qt::blue);
    default:
        return QPalette().color(QPalette::Text);
    }
}

QFont AbapLexer::defaultFont(int style) const
{
    QFont font = CodeEditor::sourceFont();
    // Comments are shown in italic and keywords in bold, in the editor's source font.
    font.setItalic(style == Comment);
    font.setBold(style == Keyword);
    return font;
}

QColor AbapLexer::defaultPaper(int) const
{
    return QPalette().color(QPalette::Base);
}

const char *AbapLexer::wordCharacters() const
{
    // These are the word characters QScintilla uses for word boundaries. They include '-' as
    // styleLine does, but not '~' or bytes above 0x7F.
    return "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
}

void AbapLexer::addKeywords(const QStringList &words)
{
    // One entry may hold several space-separated words. Each is stored upper-cased so that
    // isKeyword's upper-case copy can match it.
    for (const QString &entry : words)
        for (const QString &word : entry.split(u' ', Qt::SkipEmptyParts))
            m_keywords.insert(word.toUpper().toUtf8());
}

bool AbapLexer::isKeyword(QByteArrayView word) const
{
    // Keywords are short; an upper-case copy on the stack keeps the lookup allocation-free.
    char upper[48];
    // Any word of 48 bytes or more is reported as not a keyword.
    if (word.size() >= qsizetype(sizeof upper))
        return false;
    for (qsizetype k = 0; k < word.size(); ++k) {
        const char c = word.at(k);
        // Only ASCII lower-case letters are upper-cased; every other byte is copied unchanged.
        upper[k] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    // fromRawData wraps the stack buffer without copying it, so the key is valid only during this
    // lookup.
    return m_keywords.contains(QByteArray::fromRawData(upper, word.size()));
}

QByteArray AbapLexer::styleBytes(QByteArrayView text) const
{
    // Line-end bytes keep Default, since styleLine is never given them.
    QByteArray styles(text.size(), char(Default));
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype lineEnd = lineStart;
        // A line ends at either '\n' or '\r'.
        while (lineEnd < text.size() && bytes[lineEnd] != '\n' && bytes[lineEnd] != '\r')
            ++lineEnd;
        styleLine(*this, bytes + lineStart, lineEnd - lineStart, styles.data() + lineStart);
        lineStart = lineEnd;
        // A run of line-end bytes is skipped in one step, whether it is "\r\n" or several empty
        // lines.
        while (lineStart < text.size() && (bytes[lineStart] == '\n' || bytes[lineStart] == '\r'))
            ++lineStart;
    }
    return styles;
}

void AbapLexer::styleText(int start, int end)
{
    QsciScintilla *view = editor();
    // With no attached editor or an empty range, nothing is styled.
    if (!view || end <= start)
        return;
    // Scintilla asks from the first line whose styling an edit invalidated up to the end of
    // what it is about to paint; `start` is always a line start.
    const auto *text = reinterpret_cast<const char *>(
        view->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start),
                            static_cast<long>(end - start)));
    if (!text)
        return;
    const QByteArray styles = styleBytes(QByteArrayView(text, end - start));
    // startStyling sets where styling starts, and SCI_SETSTYLINGEX then writes one style byte per
    // text byte; styles has exactly end - start bytes.
    startStyling(start);
    view->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<uintptr_t>(styles.size()),
                        styles.constData());
}

const QStringList &AbapLexer::builtInKeywords()
{
    // The list is built on the first call and reused after that. Its hyphenated entries match the
    // joined words that styleLine produces.
    static const QStringList words =
        QStringLiteral(
            "ABSTRACT ADD ADD-CORRESPONDING ALIASES ALL AND ANY APPEND APPENDING AS ASCENDING ASSIGN "
            "ASSIGNED ASSIGNING AT AUTHORITY-CHECK BACK BEGIN BETWEEN BINARY BLOCK BREAK-POINT BY BYTE "
            "CALL CASE CAST CATCH CHANGING CHECK CHECKBOX CLASS CLASS-DATA CLASS-METHODS CLEANUP CLEAR "
            "CLOSE COLLECT COMMENT COMMIT COMPONENT COMPUTE CONCATENATE CONDENSE CONSTANTS CONTINUE CONV "
            "CORRESPONDING CREATE DATA DEFAULT DEFINE DEFINITION DELETE DESCENDING DESCRIBE DIV DO "
            "DURING ELSE ELSEIF END END-OF-PAGE END-OF-SELECTION ENDAT ENDCASE ENDCLASS ENDDO ENDFORM "
            "ENDFUNCTION ENDIF ENDINTERFACE ENDLOOP ENDMETHOD ENDMODULE ENDSELECT ENDTRY ENDWHILE EQ "
            "EVENTS EXCEPTIONS EXIT EXPORT EXPORTING EXTRACT FETCH FIELD FIELD-SYMBOLS FIELDS FINAL FIND "
            "FIRST FOR FORM FORMAT FREE FROM FUNCTION FUNCTION-POOL GE GET GROUP GT HANDLER HASHED "
            "HEADER HIDE IF IMPLEMENTATION IMPORT IMPORTING IN INCLUDE INDEX INHERITING INITIAL "
            "INITIALIZATION INNER INSERT INTERFACE INTERFACES INTO IS JOIN KEY LE LEAVE LEFT LENGTH LIKE "
            "LINE LINES LOAD-OF-PROGRAM LOOP LT MESSAGE METHOD METHODS MOD MODIFY MODULE MOVE "
            "MOVE-CORRESPONDING MULTIPLY NE NEW NEW-LINE NEW-PAGE NO NO-GAP NOT OBLIGATORY OCCURS OF "
            "OFFSET ON OPEN OPTIONAL OR ORDER OTHERS OUTPUT PARAMETERS PERFORM POSITION PRIVATE PROGRAM "
            "PROTECTED PUBLIC RADIOBUTTON RAISE RAISING RANGES READ RECEIVING REDEFINITION REF REFRESH "
            "REPLACE REPORT RETURN RETURNING ROLLBACK SEARCH SECTION SELECT SELECT-OPTIONS "
            "SELECTION-SCREEN SET SHIFT SINGLE SKIP SORT SORTED SPLIT STANDARD START-OF-SELECTION "
            "STATICS STOP STRUCTURE SUBMIT SUBTRACT SUM TABLE TABLES TIMES TO TOP-OF-PAGE TRANSLATE "
            "TRANSPORTING TRY TYPE TYPE-POOLS TYPES ULINE UNASSIGN UNIQUE UNTIL UP UPDATE USING VALUE "
            "WHEN WHERE WHILE WITH WORK WRITE")
            .split(u' ');
    return words;
}

} // namespace kivo
