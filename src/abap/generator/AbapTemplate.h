#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <span>

// The one way every generator writes ABAP: template lines with named values ("{S}", "{F}" …)
// filled in a single pass, collected by an AbapLines writer that knows the few shapes the
// programs share (section headings, forms, statement closing).
namespace kivo::generator {

// One named value for the values of a template line.
struct Slot
{
    QStringView name;
    QStringView value;
};

// Replaces every "{NAME}" of `line` whose NAME is one of `values` (or else of `more`) by its
// value. Values are never scanned again, so a description holding "{F}" stays as it is;
// braces that name no slot (JSON text such as '{' or '},') are output unchanged.
QString fill(QStringView line, std::initializer_list<Slot> values, std::span<const Slot> more = {});

// The structure name as part of an ABAP name (GI_…, TY_…, report names, file names): a
// namespaced structure such as /BIC/AZSALES00 gives _BIC_AZSALES00, since "/" may only open
// a name.
QString structureIdentifier(const QString &structure);

// A block of template lines, written as a constant array where it is defined.
using TemplateBlock = std::span<const QStringView>;

// The comment rules that frame headings: a double quote, 68 hyphens and an asterisk (70
// characters), and a double quote followed by 75 hyphens.
QString rule();
QString rule75();

// `text` as an ABAP text literal: in apostrophes, every apostrophe inside doubled.
QString abapLiteral(QStringView text);

// Lines under construction. Made for a structure, every template line it adds also knows
// {S} (the structure) and {N} (its structureIdentifier).
class AbapLines
{
public:
    AbapLines() = default;
    explicit AbapLines(const QString &structure)
        : m_structure(structure)
        , m_identifier(structureIdentifier(structure))
    {
    }

    void add(const QString &line) { m_lines.append(line); }
    void add(QStringView line, std::initializer_list<Slot> values);
    void add(TemplateBlock block, std::initializer_list<Slot> values = {});
    void add(const QStringList &lines) { m_lines.append(lines); }
    void blank(int count = 1);

    // rule, the title as a comment line, rule.
    void heading(QStringView title);
    // heading, "FORM …" line, body, "ENDFORM.".
    void form(QStringView title, const QString &formLine, const QStringList &body);
    // "  WRITE : / " + the text as an ABAP literal + ".".
    void writeText(const QString &text);
    // Ends the chained statement on the last line: a period is appended and a final ",."
    // becomes "." (a comma inside a literal earlier on the line stays).
    void closeStatement();

    bool isEmpty() const { return m_lines.isEmpty(); }
    const QStringList &lines() const { return m_lines; }
    QStringList take() { return std::move(m_lines); }

private:
    QString m_structure;
    QString m_identifier;
    QStringList m_lines;
};

} // namespace kivo::generator
