/*
 * Builds the workbench's source editor on top of QScintilla. It applies settings shared by every
 * view once, then swaps lexers, margins and paper by language. It translates Scintilla's 0-based
 * lines and UTF-8 byte positions into the 1-based lines and character offsets of its interface. It
 * also paints findings as margin markers, squiggle underlines and dwell tooltips. m_markers is the
 * single list that both the painting and the tooltips read, so setMarkers and clearMarkers keep
 * it, the margin width and the indicators in step.
 */
#include "src/ui/CodeEditor.h"

#include "src/ui/AbapLexer.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPalette>
#include <QToolTip>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexersql.h>

namespace kivo {

namespace {

// Margin 0 shows line numbers, and margin 1 shows error and warning symbols. Marker numbers 1 and
// 2 become bits of that margin's mask.
constexpr int numberMargin = 0;
constexpr int markerMargin = 1;
constexpr int errorMarker = 1;
constexpr int warningMarker = 2;
// Numbers 8 and up are the indicator range Scintilla leaves to the container; lower numbers belong
// to lexers.
constexpr int errorIndicator = 8;
constexpr int warningIndicator = 9;
constexpr int minimumGutterWidth = 40;
constexpr int rightMarginColumn = 72;

QFont gutterFont()
{
    // 11 pixels at 96 dots per inch. QScintilla takes a margin font's size in points only (a
    // pixel-sized font comes out at no size at all).
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(8.25);
    return font;
}

// SQL colours: comments olive italic, numbers navy, strings green, operators red, keywords
// blue bold, the second keyword set (statements) bold.
QsciLexer *sqlLexer(QObject *parent)
{
    auto *lexer = new QsciLexerSQL(parent);
    // Style -1 sets the base font for every style first; the italic and bold fonts below then
    // override single styles, so this line must come before them.
    lexer->setFont(CodeEditor::sourceFont(), -1);
    QFont italic = CodeEditor::sourceFont();
    italic.setItalic(true);
    QFont bold = CodeEditor::sourceFont();
    bold.setBold(true);
    const QColor olive(0x80, 0x80, 0x00);
    for (int style : {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc,
                      QsciLexerSQL::CommentLineHash}) {
        lexer->setColor(olive, style);
        lexer->setFont(italic, style);
    }
    lexer->setColor(QColor(0x00, 0x00, 0x80), QsciLexerSQL::Number);
    for (int style : {QsciLexerSQL::DoubleQuotedString, QsciLexerSQL::SingleQuotedString})
        lexer->setColor(QColor(0x00, 0x80, 0x00), style);
    lexer->setColor(Qt::red, QsciLexerSQL::Operator);
    lexer->setColor(Qt::blue, QsciLexerSQL::Keyword);
    lexer->setFont(bold, QsciLexerSQL::Keyword);
    lexer->setFont(bold, QsciLexerSQL::KeywordSet5);
    return lexer;
}

} // namespace

QFont CodeEditor::sourceFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    return font;
}

CodeEditor::CodeEditor(Language language, QWidget *parent)
    : QsciScintilla(parent)
    , m_language(language)
{
    // Shared settings come first so that the language's lexer can override what it brings its own
    // values for.
    applyCommonSettings();
    setLanguage(language);
    // Scintilla counts lines and indexes from 0, and the signal reports 1-based values.
    connect(this, &QsciScintilla::cursorPositionChanged, this,
            [this](int line, int index) { emit caretMoved(line + 1, index + 1); });
    connect(this, &QsciScintilla::selectionChanged, this,
            [this] { emit caretMoved(caretLine(), caretColumn()); });
    // Only the line count affects the gutter width.
    connect(this, &QsciScintilla::linesChanged, this, [this] { updateGutterWidth(); });
    connect(this, &QsciScintillaBase::SCN_DWELLSTART, this, [this](int position, int x, int y) {
        // The dwell position is negative when the mouse rests away from any text.
        if (position < 0 || m_markers.isEmpty())
            return;
        const int line = int(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position))) + 1;
        QStringList messages;
        for (const EditorMarker &marker : m_markers)
            if (marker.line == line)
                messages << marker.message;
        if (!messages.isEmpty())
            QToolTip::showText(viewport()->mapToGlobal(QPoint(x, y)), messages.join(u'\n'), this);
    });
    connect(this, &QsciScintillaBase::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
}

CodeEditor::~CodeEditor() = default;

void CodeEditor::applyCommonSettings()
{
    setUtf8(true);
    // CR LF line ends, matching the text documents and the gateway keep.
    setEolMode(EolWindows);
    setFont(sourceFont());
    // Tab stops at columns 3 and 5 and every second column after; a Tab inserts blanks.
    setTabWidth(2);
    setIndentationsUseTabs(false);
    // Sloppy matching also finds a brace just before the caret, not only one right under it.
    setBraceMatching(SloppyBraceMatch);
    setMatchedBraceForegroundColor(Qt::blue);
    setWrapMode(WrapNone);

    setMarginType(numberMargin, NumberMargin);
    setMarginLineNumbers(numberMargin, true);
    setMarginsFont(gutterFont());
    setMarginsForegroundColor(Qt::gray);
    setMarginType(markerMargin, SymbolMargin);
    // The symbol margin stays zero-wide until setMarkers has findings.
    setMarginWidth(markerMargin, 0);
    markerDefine(Circle, errorMarker);
    setMarkerBackgroundColor(Qt::red, errorMarker);
    markerDefine(Circle, warningMarker);
    setMarkerBackgroundColor(QColor(0xff, 0xa5, 0x00), warningMarker);
    // (1 << 1) | (1 << 2) = 6, so this margin shows these two markers and no others.
    setMarginMarkerMask(markerMargin, (1 << errorMarker) | (1 << warningMarker));
    indicatorDefine(SquiggleIndicator, errorIndicator);
    setIndicatorForegroundColor(Qt::red, errorIndicator);
    indicatorDefine(SquiggleIndicator, warningIndicator);
    setIndicatorForegroundColor(QColor(0xff, 0xa5, 0x00), warningIndicator);
    // Scintilla sends no dwell notifications until a dwell time is set; here it is half a second,
    // and the tooltips depend on it.
    SendScintilla(SCI_SETMOUSEDWELLTIME, 500);
    updateGutterWidth();
}

void CodeEditor::setLanguage(Language language)
{
    m_language = language;
    // The old lexer is deleted only after setLexer has the new one, so the editor never refers to
    // a freed lexer.
    QsciLexer *old = m_lexer;
    switch (language) {
    case Language::Abap:
        m_lexer = new AbapLexer(AbapLexer::Palette::Source, this);
        break;
    case Language::AbapOutput:
        m_lexer = new AbapLexer(AbapLexer::Palette::Output, this);
        break;
    case Language::Sql:
        m_lexer = sqlLexer(this);
        break;
    case Language::Html:
        m_lexer = new QsciLexerHTML(this);
        break;
    case Language::Plain:
        m_lexer = nullptr;
        break;
    }
    // ABAP and SQL lexers keep their own fonts. Among the lexers created here, only HTML gets the
    // source font set.
    if (m_lexer && language != Language::Abap && language != Language::AbapOutput &&
        language != Language::Sql)
        m_lexer->setFont(sourceFont(), -1);
    setLexer(m_lexer);
    delete old;
    // The right-margin line at column 72 is shown for ABAP, HTML and SQL; raw output and plain
    // text get none.
    const bool margin = language == Language::Abap || language == Language::Html || language == Language::Sql;
    setEdgeMode(margin ? EdgeLine : EdgeNone);
    setEdgeColumn(rightMarginColumn);
    // Runs after setLexer so that the new lexer's styles also get the paper colour.
    applyPaper();
    // A lexer brings its own margin font.
    setMarginsFont(gutterFont());
    updateGutterWidth();
}

void CodeEditor::addAbapKeywords(const QStringList &words)
{
    // Ignored unless an ABAP lexer (source or output palette) is active. recolor restyles the
    // whole text so existing lines pick up the new keywords.
    if (auto *abap = qobject_cast<AbapLexer *>(m_lexer)) {
        abap->addKeywords(words);
        recolor();
    }
}

void CodeEditor::setSourceText(const QString &text)
{
    setText(text);
    // Text with bare LF ends, for example "a\nb", becomes "a\r\nb", so sourceText always returns
    // CR LF.
    convertEols(EolWindows);
}

void CodeEditor::setReadOnlyView(bool readOnly)
{
    setReadOnly(readOnly);
    applyPaper();
}

void CodeEditor::applyPaper()
{
    // Read-only views use the palette's tooltip base colour, and editable views use the ordinary
    // base colour.
    const QColor paper = QPalette().color(isReadOnly() ? QPalette::ToolTipBase : QPalette::Base);
    setPaper(paper);
    // The lexer's styles paint over the editor's paper, so every style (-1) gets the same colour.
    if (m_lexer)
        m_lexer->setPaper(paper, -1);
}

void CodeEditor::updateGutterWidth()
{
    // An empty document still counts as one digit.
    const int digits = int(QString::number(std::max(lines(), 1)).size());
    // Recomputed only when the digit count changes: going from 99 to 100 lines measures "999" plus
    // 12 px, but never less than 40 px.
    if (digits == m_gutterDigits)
        return;
    m_gutterDigits = digits;
    const int needed = QFontMetrics(gutterFont()).horizontalAdvance(QString(digits, u'9')) + 12;
    setMarginWidth(numberMargin, std::max(minimumGutterWidth, needed));
}

int CodeEditor::caretLine() const
{
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    return line + 1;
}

int CodeEditor::caretColumn() const
{
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    return index + 1;
}

qsizetype CodeEditor::caretOffset() const
{
    const long position = SendScintilla(SCI_GETCURRENTPOS);
    // Scintilla positions are UTF-8 bytes; counting the characters from 0 up to the caret gives a
    // character offset.
    return SendScintilla(SCI_COUNTCHARACTERS, 0UL, position);
}

void CodeEditor::setCaretLine(int line)
{
    setCursorPosition(std::clamp(line, 1, std::max(lines(), 1)) - 1, 0);
}

int CodeEditor::visibleLineCount() const
{
    return int(SendScintilla(SCI_LINESONSCREEN));
}

QString CodeEditor::lineText(int line) const
{
    if (line < 1 || line > lines())
        return QString();
    QString content = text(line - 1);
    // text(line) keeps the CR LF; both characters are stripped.
    while (content.endsWith(u'\n') || content.endsWith(u'\r'))
        content.chop(1);
    return content;
}

qsizetype CodeEditor::byteOffset(qsizetype characterOffset) const
{
    // Moves forward from byte 0 by a number of characters. In "äb" offset 1 gives byte 2, because
    // "ä" takes two bytes.
    const long position = SendScintilla(SCI_POSITIONRELATIVE, 0UL, long(characterOffset));
    // Past the end Scintilla answers 0: the end of the text is meant.
    return characterOffset > 0 && position == 0 ? SendScintilla(SCI_GETLENGTH) : position;
}

void CodeEditor::selectCharacters(qsizetype start, qsizetype length)
{
    const qsizetype from = byteOffset(start);
    const qsizetype to = byteOffset(start + length);
    // Both ends are converted separately. The anchor goes to the start and the caret to the end.
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(from), long(to));
}

void CodeEditor::replaceCharacters(qsizetype start, qsizetype length, const QString &replacement)
{
    // replaceSelectedText puts the caret after the inserted text.
    selectCharacters(start, length);
    replaceSelectedText(replacement);
}

QPoint CodeEditor::caretGlobalPosition() const
{
    const long position = SendScintilla(SCI_GETCURRENTPOS);
    const int x = int(SendScintilla(SCI_POINTXFROMPOSITION, 0UL, position));
    const int y = int(SendScintilla(SCI_POINTYFROMPOSITION, 0UL, position));
    const int height = int(SendScintilla(SCI_TEXTHEIGHT, static_cast<unsigned long>(caretLine() - 1)));
    // The y coordinate is the top of the caret's line; adding the line height places a popup below
    // the line instead of over it.
    return viewport()->mapToGlobal(QPoint(x, y + height));
}

void CodeEditor::showErrorLine(int line)
{
    if (line < 1 || line > lines())
        return;
    setSelectionBackgroundColor(Qt::red);
    // Remembered so the next mouse press resets the selection colour.
    m_errorSelection = true;
    // The selection covers the line's text without its line end.
    setSelection(line - 1, 0, line - 1, int(lineText(line).size()));
    setFocus();
    // The line just below the top row, with its predecessor for context.
    SendScintilla(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(0, line - 2)));
}

void CodeEditor::endErrorSelection()
{
    if (!m_errorSelection)
        return;
    m_errorSelection = false;
    resetSelectionBackgroundColor();
}

void CodeEditor::selectLineText(int line)
{
    const QString wanted = lineText(line);
    if (wanted.isEmpty())
        return;
    // The search covers the whole text, so an identical earlier line wins. The index is a
    // character offset and suits selectCharacters.
    const qsizetype at = text().indexOf(wanted, 0, Qt::CaseInsensitive);
    if (at >= 0)
        selectCharacters(at, wanted.size());
}

void CodeEditor::setMarkers(const QList<EditorMarker> &markers)
{
    // clearMarkers empties m_markers, so it must run before the new list is stored. All findings
    // are kept for the tooltips, even those whose lines are out of range, but only in-range ones
    // are painted.
    clearMarkers();
    m_markers = markers;
    const long length = SendScintilla(SCI_GETLENGTH);
    for (const EditorMarker &marker : markers) {
        if (marker.line < 1 || marker.line > lines())
            continue;
        markerAdd(marker.line - 1, marker.error ? errorMarker : warningMarker);
        const long lineStart = positionFromLineIndex(marker.line - 1, 0);
        const long lineEnd =
            SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(marker.line - 1));
        long from = lineStart;
        long to = lineEnd;
        if (marker.column > 0) {
            // The start is the finding's column, clamped to the line end. The underline runs to
            // the end of the word there; if no word starts there, it covers a single position that
            // never passes the end of the text.
            from = std::min(lineEnd, long(positionFromLineIndex(marker.line - 1, marker.column - 1)));
            to = SendScintilla(SCI_WORDENDPOSITION, static_cast<unsigned long>(from), 1L);
            if (to <= from)
                to = std::min(from + 1, length);
        }
        SendScintilla(SCI_SETINDICATORCURRENT, marker.error ? errorIndicator : warningIndicator);
        SendScintilla(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), to - from);
    }
    // The margin opens whenever findings are stored, even if none of them fell on an existing
    // line.
    setMarginWidth(markerMargin, m_markers.isEmpty() ? 0 : 14);
}

void CodeEditor::clearMarkers()
{
    markerDeleteAll(errorMarker);
    markerDeleteAll(warningMarker);
    const long length = SendScintilla(SCI_GETLENGTH);
    for (int indicator : {errorIndicator, warningIndicator}) {
        SendScintilla(SCI_SETINDICATORCURRENT, indicator);
        // Clears both indicators over the whole text, whatever ranges the last setMarkers filled.
        SendScintilla(SCI_INDICATORCLEARRANGE, 0UL, length);
    }
    m_markers.clear();
    setMarginWidth(markerMargin, 0);
}

void CodeEditor::mousePressEvent(QMouseEvent *event)
{
    // Ends the red selection before the base class moves the caret. textClicked fires afterwards,
    // when the caret is already at the click.
    endErrorSelection();
    QsciScintilla::mousePressEvent(event);
    emit textClicked();
}

} // namespace kivo
