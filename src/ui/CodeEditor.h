#pragma once

#include <QList>
#include <QString>
#include <Qsci/qsciscintilla.h>

class QsciLexer;

namespace kivo {

// A finding to show in the editor: a margin marker on its line, an underline from its column
// to the end of the word there.
struct EditorMarker
{
    int line = 0;   // 1-based
    int column = 0; // 1-based; 0 underlines the whole line
    bool error = true;
    QString message;
};

// The one source view of the workbench (ABAP, SQL and HTML sources, raw output, read-only
// views). It owns what every view shares: the line-number gutter, the right margin, tab
// stops, caret rules, bracket matching, the paper colour of read-only views, the red error
// selection that the next mouse click clears, and finding markers. Screens choose a language
// and wire keys; text positions in its interface are characters of `text()`, not bytes.
class CodeEditor : public QsciScintilla
{
    Q_OBJECT

public:
    enum class Language {
        Abap,       // ABAP source: ABAP colours, right margin at 72
        AbapOutput, // raw output of a run: the ABAP lexer's alternative colours
        Sql,
        Html, // HTML pages: right margin at 72
        Plain,
    };
    // The fixed-pitch font of every source view; the lexers' styles build on it.
    static QFont sourceFont();

    explicit CodeEditor(Language language = Language::Plain, QWidget *parent = nullptr);
    ~CodeEditor() override;

    Language language() const { return m_language; }
    void setLanguage(Language language);
    // Extra words the ABAP colours show as keywords (e.g. the gateway's keyword list).
    void addAbapKeywords(const QStringList &words);

    // The whole text with CR LF line ends, as documents and the gateway keep it.
    QString sourceText() const { return text(); }
    void setSourceText(const QString &text);

    // Read-only views are painted on the info paper colour.
    void setReadOnlyView(bool readOnly);
    bool isReadOnlyView() const { return isReadOnly(); }

    // --- caret and positions (1-based lines and columns, 0-based character offsets) -------
    int caretLine() const;
    int caretColumn() const;
    qsizetype caretOffset() const;
    void setCaretLine(int line);
    int lineCount() const { return lines(); }
    int visibleLineCount() const;
    // The text of a 1-based line without its line end; empty for a line that does not exist.
    QString lineText(int line) const;
    void selectCharacters(qsizetype start, qsizetype length);
    // Replaces characters [start, start + length) and leaves the caret after the new text.
    void replaceCharacters(qsizetype start, qsizetype length, const QString &text);
    // Where the caret is on the screen, for popups.
    QPoint caretGlobalPosition() const;

    // --- highlights ---------------------------------------------------------------------
    // Selects a 1-based line on a red background and scrolls it near the top; the next mouse
    // click ends the red.
    void showErrorLine(int line);
    bool isErrorSelectionShown() const { return m_errorSelection; }
    // Selects the first occurrence of a line's text in the whole text, ignoring case.
    void selectLineText(int line);
    void setMarkers(const QList<EditorMarker> &markers);
    void clearMarkers();
    const QList<EditorMarker> &markers() const { return m_markers; }

signals:
    // After every caret move, edit and selection change: the 1-based caret position.
    void caretMoved(int line, int column);
    // A mouse press in the text (after the red error selection ended).
    void textClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void applyCommonSettings();
    void applyPaper();
    void updateGutterWidth();
    void endErrorSelection();
    qsizetype byteOffset(qsizetype characterOffset) const;

    Language m_language;
    QsciLexer *m_lexer = nullptr;
    bool m_errorSelection = false;
    QList<EditorMarker> m_markers;
    int m_gutterDigits = 0;
};

} // namespace kivo
