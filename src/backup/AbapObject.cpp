/*
 * Turns the sections of a transfer text into what the object workbench shows. Each lookup walks
 * the lines of one section, splits each line with transferFields and reads fields by index with
 * transferField, matching a name either exactly or by containment. buildObjectTree walks the
 * object-tree section level by level and collects the program and screen lists that
 * searchWorkbench later reads back through the same source and flow-logic filters.
 * readProgramAttributes reads one attribute record step by step and stops at the first field the
 * record lacks, leaving the later fields unset.
 */
#include "src/backup/AbapObject.h"

#include <functional>

namespace kivo::backup {

namespace {

using format::transferField;
using format::transferFields;

// Appended after every line by withLineEnds, so the last line also ends with CR LF.
const QString kCrLf = QStringLiteral("\r\n");

// Starts at `first`; when `first` is at or beyond the field count the row is empty.
QStringList trimmedFrom(const QStringList &fields, int first)
{
    QStringList row;
    for (qsizetype i = first; i < fields.size(); ++i)
        row << fields.at(i).trimmed();
    return row;
}

// Field `index` of the lines whose field `keyField` contains `key`.
template <typename Use>
void forLinesWhereFieldHolds(const QStringList &lines, int keyField, const QString &key, Use use)
{
    // Every matching line is passed on, not just the first, so in screenAttributes a later match
    // overwrites what an earlier one set.
    for (const QString &line : lines) {
        const QStringList fields = transferFields(line);
        if (transferField(fields, keyField).contains(key))
            use(fields);
    }
}

// Only an upper-case X after trimming counts; "x" or an empty field reads as false.
bool isFlag(const QString &field)
{
    return field.trimmed() == u"X";
}

// Field 1 of the lines whose field 0 passes `accept`: the lines of a source or flow logic.
QStringList secondFieldsWhere(const QStringList &lines, const std::function<bool(const QString &)> &accept)
{
    QStringList out;
    for (const QString &line : lines) {
        const QStringList fields = transferFields(line);
        if (accept(transferField(fields, 0)))
            out << transferField(fields, 1);
    }
    return out;
}

QString withLineEnds(const QStringList &lines)
{
    QString out;
    for (const QString &line : lines)
        out += line + kCrLf;
    return out;
}

// The hit's line number is the position within `lines`, the filtered lines of one program or
// screen, not within the whole section. `upperWord` must already be upper-case, since only the
// line is upper-cased here.
void searchLines(const QStringList &lines, const QString &kind, const QString &name, const QString &upperWord,
                 QList<WorkbenchHit> &hits)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!lines.at(i).isEmpty() && lines.at(i).toUpper().contains(upperWord))
            hits << WorkbenchHit{int(i), kind, name, lines.at(i)};
}

} // namespace

QString filterSourceCode(const TransferText &text, const QString &progname)
{
    // Exact match on field 0, unlike filterFlowLogic, which matches by containment.
    return withLineEnds(secondFieldsWhere(text.lines(TransferSection::SourceCode),
                                          [&progname](const QString &name) { return name == progname; }));
}

std::optional<QStringList> filterSourceCodeAtt(const TransferText &text, const QString &progname)
{
    // Returns the whole split record, ready for readProgramAttributes.
    for (const QString &line : text.lines(TransferSection::SourceAttribute)) {
        QStringList fields = transferFields(line);
        if (transferField(fields, 0) == progname)
            return fields;
    }
    return std::nullopt;
}

QString filterFlowLogic(const TransferText &text, const QString &screen)
{
    // Containment match: a screen "100" also picks up lines whose key holds "1000".
    return withLineEnds(secondFieldsWhere(text.lines(TransferSection::ScreensFlowLogic),
                                          [&screen](const QString &key) { return key.contains(screen); }));
}

QString functionToProgram(const TransferText &text, const QString &funcname)
{
    // An exact match wins wherever it appears; otherwise the first line whose name merely contains
    // `funcname`. Example: lines "A_X" then "A" with funcname "A" give the include of the "A"
    // line, though "A_X" came first.
    std::optional<QString> partial;
    for (const QString &line : text.lines(TransferSection::Functions)) {
        const QStringList fields = transferFields(line);
        const QString name = transferField(fields, 0);
        if (name == funcname)
            return transferField(fields, 1);
        if (!partial && name.contains(funcname))
            partial = transferField(fields, 1);
    }
    return partial.value_or(QString());
}

const QStringList &programTypeNames()
{
    // Order matters: type number n names entry n-1, so type 5, the number "F" is mapped to, is
    // "Function Groups".
    static const QStringList names = {QStringLiteral("Executable Programs"),
                                      QStringLiteral("Module Pools for Screen Painter Screens"),
                                      QStringLiteral("Includes"),
                                      QStringLiteral("Subroutines"),
                                      QStringLiteral("Function Groups"),
                                      QStringLiteral("Interface Pools"),
                                      QStringLiteral("Class Pools")};
    return names;
}

const QStringList &programStatusNames()
{
    // Five entries, the last empty, so a numeric status from 1 to 5 is accepted as an index.
    static const QStringList names = {
        QStringLiteral("SAP standard production program"), QStringLiteral("Customer production program"),
        QStringLiteral("System program"), QStringLiteral("Test program"), QString()};
    return names;
}

ProgramAttributes readProgramAttributes(const QStringList &fields, bool chosenInclude)
{
    ProgramAttributes a;
    // Each step reads one field into its place; a field the record lacks ends the reading.
    const auto read = [&fields](int index, auto &target, auto convert) {
        if (index >= fields.size())
            return false;
        target = convert(fields.at(index));
        return true;
    };
    const auto text = [](const QString &f) { return f; };
    const auto flag = [](const QString &f) { return isFlag(f); };
    // Short-circuit || stops at the first failed read. Language is read from field 20 first, so a
    // record of 14 fields yields no attribute at all.
    if (!read(20, a.language, text) || !read(13, a.createdOn, text) || !read(12, a.createdBy, text) ||
        !read(15, a.changedOn, text) || !read(14, a.changedBy, text) || fields.size() <= 9)
        return a;
    // Without `chosenInclude`, "I" fails toInt below and the reading stops at the type.
    QString type = fields.at(9).trimmed();
    if (type == u"F")
        type = QStringLiteral("5");
    else if (chosenInclude && type == u"I")
        type = QStringLiteral("3");
    bool ok = false;
    const int number = type.toInt(&ok);
    if (!ok || number < 1 || number > programTypeNames().size())
        return a;
    a.type = number;
    if (fields.size() <= 18)
        return a;
    // A status "3" sets statusIndex 3; "7" or "K" goes to statusText; an empty status sets
    // neither.
    const QString status = fields.at(18).trimmed();
    const int statusNumber = status.toInt(&ok);
    if (ok && statusNumber >= 1 && statusNumber <= programStatusNames().size())
        a.statusIndex = statusNumber;
    else if (!status.isEmpty())
        a.statusText = status;
    // The && chain stops at the first index the record lacks. Example: a 25-field record reads the
    // authorization group (11), fails at the logical database (27), and leaves the selection
    // screen and all four flags unset although fields 7 and 2 exist.
    read(11, a.authorizationGroup, text) && read(27, a.logicalDatabase, text) &&
        read(7, a.selectionScreen, text) && read(2, a.editorLock, flag) && read(28, a.unicodeCheck, flag) &&
        read(21, a.fixedPointArithmetic, flag) && read(22, a.startUsingVariant, flag);
    return a;
}

ObjectTree buildObjectTree(const TransferText &text)
{
    ObjectTree tree;
    // Set by each level-02 node and applied to the level-03 nodes that follow it, until the next
    // level-02 node.
    bool underIncludes = false;
    bool underScreens = false;
    for (const QString &line : text.lines(TransferSection::ObjectTree)) {
        const QStringList fields = transferFields(line);
        const QString node = transferField(fields, 2).trimmed();
        const QString level = transferField(fields, 3);
        // Each 01 line adds a root and overwrites progname, so the last root names the main
        // program; an empty node still becomes a root but stays out of programList.
        if (level == u"01") {
            tree.roots << ObjectTreeNode{node, {}};
            tree.progname = node;
            if (!node.isEmpty())
                tree.programList << node;
        } else if (level == u"02" && !tree.roots.isEmpty()) {
            tree.roots.last().children << ObjectTreeNode{node, {}};
            underIncludes = node.contains(u"Includes");
            underScreens = node.contains(u"Screens");
        } else if (level == u"03" && !tree.roots.isEmpty() && !tree.roots.last().children.isEmpty()) {
            tree.roots.last().children.last().children << ObjectTreeNode{node, {}};
            if (underIncludes)
                tree.programList << node;
            if (underScreens)
                tree.screenList << node;
        }
    }
    // Every function line's include joins the search list, with no check for duplicates.
    for (const QString &line : text.lines(TransferSection::Functions))
        tree.programList << transferField(transferFields(line), 1);
    const QStringList &attributes = text.lines(TransferSection::SourceAttribute);
    // Only the first attribute line decides; type 5 replaces progname with the include found
    // through functionToProgram.
    if (!attributes.isEmpty() && readProgramAttributes(transferFields(attributes.first()), false).type == 5)
        tree.progname = functionToProgram(text, tree.progname);
    return tree;
}

ScreenAttributes screenAttributes(const TransferText &text, const QString &screen)
{
    ScreenAttributes s;
    // Field 1 is matched by containment, and the last matching line sets the values.
    forLinesWhereFieldHolds(text.lines(TransferSection::ScreensDescription), 1, screen,
                            [&s](const QStringList &f) {
                                s.description = transferField(f, 3);
                                s.language = transferField(f, 2);
                            });
    forLinesWhereFieldHolds(text.lines(TransferSection::Screens), 1, screen, [&s](const QStringList &f) {
        s.nextScreen = transferField(f, 3);
        s.screenGroup = transferField(f, 4);
        s.linesOccupied = transferField(f, 5);
        s.columnsOccupied = transferField(f, 6);
        s.linesMaintenance = transferField(f, 11);
        s.columnsMaintenance = transferField(f, 12);
        s.cursorPosition = transferField(f, 17);
        s.lastChangedOn = transferField(f, 18);
        s.lastChangedBy = transferField(f, 19);
    });
    return s;
}

QList<QStringList> screenElements(const TransferText &text, const QString &screen)
{
    QList<QStringList> rows;
    forLinesWhereFieldHolds(text.lines(TransferSection::ScreensElements), 0, screen,
                            [&rows](const QStringList &f) { rows << trimmedFrom(f, 1); });
    return rows;
}

QList<QStringList> statusFunctionKeys(const TransferText &text, const QString &status)
{
    QList<QStringList> rows;
    forLinesWhereFieldHolds(text.lines(TransferSection::StatusFunctionKeys), 1, status,
                            [&rows](const QStringList &f) { rows << trimmedFrom(f, 2); });
    return rows;
}

QList<QStringList> titleTexts(const TransferText &text, const QString &title)
{
    QList<QStringList> rows;
    forLinesWhereFieldHolds(text.lines(TransferSection::MenuText), 3, title, [&rows](const QStringList &f) {
        rows << QStringList{transferField(f, 3).trimmed(), transferField(f, 6).trimmed()};
    });
    return rows;
}

QList<QStringList> tableList(const TransferText &text)
{
    QList<QStringList> rows;
    for (const QString &line : text.lines(TransferSection::TablesDescription)) {
        const QStringList f = transferFields(line);
        rows << QStringList{transferField(f, 0), transferField(f, 4)};
    }
    return rows;
}

QList<QStringList> tableFields(const TransferText &text, const QString &table)
{
    QList<QStringList> rows;
    forLinesWhereFieldHolds(text.lines(TransferSection::Tables), 0, table, [&rows](const QStringList &f) {
        // The number counts the rows already added, so the first match gets 1.
        rows << (QStringList{QString::number(rows.size() + 1)} + trimmedFrom(f, 1));
    });
    return rows;
}

QList<WorkbenchHit> searchWorkbench(const TransferText &text, const ObjectTree &tree, const QString &word,
                                    bool zyOnly)
{
    QList<WorkbenchHit> hits;
    // Trimmed and upper-cased once here; searchLines compares it with each upper-cased line.
    const QString upperWord = word.trimmed().toUpper();
    if (upperWord.isEmpty())
        return hits;
    for (const QString &name : tree.programList) {
        // Case-sensitive: a name holding only a lower-case "z" or "y" is skipped.
        if (zyOnly && !name.contains(u'Z') && !name.contains(u'Y'))
            continue;
        const QStringList lines = secondFieldsWhere(text.lines(TransferSection::SourceCode),
                                                    [&name](const QString &key) { return key == name; });
        searchLines(lines, QStringLiteral("Source Code"), name, upperWord, hits);
    }
    // Screens use the same containment match as filterFlowLogic, so one screen name can pull in
    // the flow logic of others whose key holds it.
    for (const QString &screen : tree.screenList) {
        const QStringList lines =
            secondFieldsWhere(text.lines(TransferSection::ScreensFlowLogic),
                              [&screen](const QString &key) { return key.contains(screen); });
        searchLines(lines, QStringLiteral("Flow Logic"), screen, upperWord, hits);
    }
    return hits;
}

} // namespace kivo::backup
