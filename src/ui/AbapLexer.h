#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QStringList>
#include <Qsci/qscilexercustom.h>

namespace kivo {

// ABAP syntax colours for the code editor: comments ("*" in column 1, '"' to the end of the
// line), numbers, literals ('…', `…` with doubled quotes inside, |…| templates), symbols and
// keywords. ABAP has no construct that spans lines, so each line is styled on its own and an
// edit restyles only the lines Scintilla marks as changed, never the rest of the source.
class AbapLexer final : public QsciLexerCustom
{
    Q_OBJECT

public:
    enum Style { Default = 0, Comment = 1, Number = 2, String = 3, Symbol = 4, Keyword = 5 };
    // The source view's colours, or the raw output view's alternative ones.
    enum class Palette { Source, Output };

    explicit AbapLexer(Palette palette = Palette::Source, QObject *parent = nullptr);

    const char *language() const override { return "ABAP"; }
    const char *lexer() const override { return nullptr; }
    QString description(int style) const override;
    bool caseSensitive() const override { return false; }
    void styleText(int start, int end) override;

    QColor defaultColor(int style) const override;
    QFont defaultFont(int style) const override;
    QColor defaultPaper(int style) const override;
    const char *wordCharacters() const override;

    Palette palette() const { return m_palette; }
    // Words shown as keywords besides the built-in ABAP ones (letter case ignored; entries of
    // several words add each word).
    void addKeywords(const QStringList &words);
    bool isKeyword(QByteArrayView word) const;

    // The style of every byte of a text that starts at a line start (UTF-8, any line ends).
    QByteArray styleBytes(QByteArrayView text) const;

    static const QStringList &builtInKeywords();

private:
    Palette m_palette;
    QSet<QByteArray> m_keywords;
};

} // namespace kivo
