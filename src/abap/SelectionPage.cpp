/*
 * Builds the HTML selection form of a report page from ABAP source. Each source line is cleaned of
 * punctuation and tested for PARAMETERS or SELECT-OPTIONS. The input's name and default are then
 * read from its upper-case tokens, and its label from the end-of-line comment. Each input becomes
 * table rows whose value attribute is a PHP snippet that prints the posted field, falling back to
 * the declared default.
 */
#include "src/abap/SelectionPage.h"

#include "src/format/Sections.h"
#include "src/format/StrictSplit.h"

namespace kivo::abap {

namespace {

// Punctuation goes, runs of blanks shrink; each replacement is one left-to-right pass.
QString cleanLine(const QString &line)
{
    QString cleaned = line;
    // Removing the quote mark strips the quotes around literals, so DEFAULT '1000' reads as 1000.
    for (const QChar c : {u',', u'.', u':', u'\''})
        cleaned.remove(c);
    // Longer runs go first. Five blanks become one blank and one blank left over, which the last
    // pass then joins into a single blank.
    for (const char *run : {"    ", "   ", "  "})
        cleaned.replace(QLatin1String(run), QStringLiteral(" "));
    return cleaned;
}

// The token just before `word`, when the word stands after the first token.
QString tokenBefore(const QStringList &tokens, const QString &word, const QString &otherwise)
{
    const qsizetype at = tokens.indexOf(word);
    // The word must exist and must not be the first token; otherwise the earlier result is kept.
    return at > 0 ? tokens.at(at - 1) : otherwise;
}

QString tokenAfter(const QStringList &tokens, const QString &word)
{
    const qsizetype at = tokens.indexOf(word);
    // Empty when DEFAULT is missing, comes first, or is the last token.
    return at > 0 && at + 1 < tokens.size() ? tokens.at(at + 1) : QString();
}

QString postedValue(const QString &field, const QString &defaultValue)
{
    // Both %1 fill the same field name. The default goes inside a single-quoted PHP string.
    return QStringLiteral("<?php if (isset($_POST['%1'])){ echo $_POST['%1']; }else{echo '%2';}?>")
        .arg(field, defaultValue);
}

QString labelCell(const QString &label)
{
    return QStringLiteral("    <td style=\"text-align: left; width: 300px;\">") + label +
           QStringLiteral("</td>");
}

QStringList parameterRow(const SelectionInput &in)
{
    return {QStringLiteral("  <tr>"),
            labelCell(in.label),
            QStringLiteral("    <td style=\"text-align: left; width: 400px;\"><input type=\"text\" id=\"%1\" "
                           "placeholder=\"%2\" name=\"%1\"")
                .arg(in.name, in.label),
            QStringLiteral("      value=\"") + postedValue(in.name, in.defaultValue) +
                QStringLiteral("\"></td>"),
            QStringLiteral("  </tr>"),
            QStringLiteral("  ")};
}

QStringList selectOptionRow(const SelectionInput &in)
{
    // A select-option gives two inputs named <NAME>-LOW and <NAME>-HIGH, and both start from the
    // same declared default.
    const QString low = in.name + QStringLiteral("-LOW");
    const QString high = in.name + QStringLiteral("-HIGH");
    return {
        QStringLiteral("  <tr>"),
        labelCell(in.label),
        QStringLiteral("    <td style=\"text-align: left; width: 400px;\"><input type=\"text\" id=\"%1\" "
                       "placeholder=\"%2\" name=\"%1\"")
            .arg(low, in.label),
        QStringLiteral("      value=\"") + postedValue(low, in.defaultValue) + QStringLiteral("\">&nbsp;-"),
        QStringLiteral("    <input type=\"text\" id=\"%1\" name=\"%1\"").arg(high),
        QStringLiteral("      value=\"") + postedValue(high, in.defaultValue) + QStringLiteral("\"></td>"),
        QStringLiteral("  "),
        QStringLiteral("  </tr>"),
        QStringLiteral("  ")};
}

} // namespace

std::optional<SelectionInput> readSelectionInput(const QString &sourceLine)
{
    const QString cleaned = cleanLine(sourceLine);
    const QString upper = cleaned.toUpper();
    SelectionInput in;
    in.parameter = upper.contains(QStringLiteral("PARAMETERS "));
    in.selectOption = upper.contains(QStringLiteral("SELECT-OPTIONS "));
    if (!in.parameter && !in.selectOption)
        return std::nullopt;

    // A token that starts with a double quote runs to the next one: an end-of-line comment
    // stays one token.
    const QStringList tokens = format::splitStrict(upper, u' ');
    // Each word that is found overrides the previous result, so FOR wins over LIKE and LIKE over
    // TYPE. For example, "PARAMETERS p_bukrs TYPE bukrs DEFAULT '1000'." gives the name P_BUKRS
    // and the default 1000.
    for (const char *word : {"TYPE", "LIKE", "FOR"})
        in.name = tokenBefore(tokens, QLatin1String(word), in.name);
    in.defaultValue = tokenAfter(tokens, QStringLiteral("DEFAULT"));

    // The added quote lets a comment without a closing quote still split into three parts:
    // "PARAMETERS p TYPE i "Company code" gives the label "Company code" in the source's case. A
    // line with no quote falls back to the name.
    const QStringList commentParts = (cleaned + u'"').split(u'"');
    in.label =
        commentParts.size() >= 3 ? (commentParts.at(1) + u' ' + commentParts.at(2)).trimmed() : in.name;
    return in;
}

QStringList selectionPageLines(const QString &source)
{
    QStringList page{QStringLiteral("<table class=\"saptable_selection\" style=\"width: 700px;\">")};
    for (const QString &line : format::splitLines(source)) {
        const std::optional<SelectionInput> in = readSelectionInput(line);
        if (!in)
            continue;
        // A line that holds both keywords gets both kinds of row.
        if (in->parameter)
            page << parameterRow(*in);
        if (in->selectOption)
            page << selectOptionRow(*in);
    }
    page << QStringLiteral("</table>");
    return page;
}

QString selectionPage(const QString &source)
{
    // The last line is followed by CR LF as well.
    return selectionPageLines(source).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace kivo::abap
