/*
 * Lays out and parses the line-based object document: an opening kind tag, header lines, an
 * attribute section of eleven value lines, the kind's own tagged sections, and a closing tag.
 * writeAttributeLines and readAttributeLines map DocumentAttributes to and from those eleven
 * lines. composeDocument joins the parts, and DocumentText cuts stored text into lines and reads
 * sections from it. Tags count only on whole lines, and other sections are sought outside the
 * attribute bounds, so attribute values cannot end them. Before a save, findTagInValue looks for a
 * value that carries one of the document's own tags anywhere in a line.
 */
#include "src/repository/Document.h"

#include "src/format/Encoders.h"

#include <QRegularExpression>

namespace kivo::repository {

namespace {

const QString attributesName = QStringLiteral("ATTRIBUTES");

} // namespace

const QStringList &groupNames()
{
    // Index 0, "Others", is also the default group of DocumentAttributes.
    static const QStringList names = {
        QStringLiteral("Others"),
        QStringLiteral("ABAP (Programming Language)"),
        QStringLiteral("AM (Asset Management)"),
        QStringLiteral("Basis (Administrator)"),
        QStringLiteral("CO (Controlling)"),
        QStringLiteral("EC (Enterprise Controlling)"),
        QStringLiteral("FI (Financial Accounting)"),
        QStringLiteral("HCM (Human Capital Management)"),
        QStringLiteral("IM (Investment Management)"),
        QStringLiteral("LE (Logistics Execution)"),
        QStringLiteral("MM (Materials Management)"),
        QStringLiteral("PM (Plant Maintenance)"),
        QStringLiteral("PP (Production Planning)"),
        QStringLiteral("PS (Project System)"),
        QStringLiteral("QM (Quality Management)"),
        QStringLiteral("SD (Sales and Distribution)"),
        QStringLiteral("TR (Treasury)"),
    };
    return names;
}

QString matchGroup(const QString &text)
{
    // Returns the list's own spelling, so "others" reads back as "Others"; text matching no name
    // gives an empty group.
    for (const QString &name : groupNames())
        if (name.compare(text, Qt::CaseInsensitive) == 0)
            return name;
    return {};
}

DocumentAttributes localCopyAttributes(DocumentAttributes attributes)
{
    attributes.objectPassword.clear();
    attributes.protect = false;
    attributes.createdBy.clear();
    attributes.createdDate.clear();
    attributes.changedBy.clear();
    attributes.changedDate.clear();
    return attributes;
}

QString formatDocumentDate(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QStringList writeAttributeLines(const DocumentAttributes &attributes, const SaveStamp &stamp)
{
    const QString now = formatDocumentDate(stamp.time);
    // Both created fields must hold text; with only one of them the document counts as new and the
    // saver becomes the creator.
    const bool loadedBefore = !attributes.createdBy.isEmpty() && !attributes.createdDate.isEmpty();
    QStringList lines;
    // Fixed order: group, description, password, protect, four stamp lines, machine, an empty
    // tenth line, long text — the indexes readAttributeLines reads.
    lines << oneLine(attributes.group) << oneLine(attributes.description)
          << encodeBase64Line(attributes.objectPassword) << writeFlag(attributes.protect);
    if (loadedBefore)
        lines << oneLine(attributes.createdBy) << oneLine(attributes.createdDate) << oneLine(stamp.email)
              << now;
    else
        lines << oneLine(stamp.email) << now << QString() << QString();
    // Example: address "A" and host "B" give the machine line "A~B~".
    lines << oneLine(stamp.ipAddress + u'~' + stamp.hostName + u'~') << QString()
          << encodeBase64Line(attributes.longText);
    return lines;
}

AttributeReading readAttributeLines(const QStringList &lines)
{
    AttributeReading reading;
    // Under ten lines the defaults stay with no damage; exactly ten means only the long text is
    // missing, which is damage.
    if (lines.size() < 10)
        return reading;
    if (lines.size() == 10) {
        reading.damage = QStringLiteral("the attribute section lacks its long text line");
        return reading;
    }
    // All three decodings are tried before any field is set, so a damaged section leaves the
    // attributes at their defaults.
    const auto password = decodeBase64Line(lines.at(2));
    const auto protect = readFlag(lines.at(3));
    const auto longText = decodeBase64Line(lines.at(10));
    // Only the first failure is reported, checked in the order password, protect flag, long text.
    if (!password)
        reading.damage = QStringLiteral("the object password is not Base64");
    else if (!protect)
        reading.damage =
            QStringLiteral("the protect flag \"%1\" is neither a boolean nor a number").arg(lines.at(3));
    else if (!longText)
        reading.damage = QStringLiteral("the long text is not Base64");
    if (!reading.damage.isEmpty())
        return reading;
    DocumentAttributes &a = reading.attributes;
    a.group = matchGroup(lines.at(0));
    a.description = lines.at(1);
    a.objectPassword = *password;
    a.protect = *protect;
    a.createdBy = lines.at(4);
    a.createdDate = lines.at(5);
    a.changedBy = lines.at(6);
    a.changedDate = lines.at(7);
    a.longText = *longText;
    return reading;
}

QString composeDocument(const QString &kindTag, const QStringList &headerLines,
                        const QStringList &attributeLines, const QList<DocumentSection> &sections)
{
    QStringList lines;
    // Connection documents pass no header lines, so the attribute tag then follows the kind tag
    // directly.
    lines << u'[' + kindTag + u']' << headerLines;
    lines << u'[' + attributesName + u']' << attributeLines
          << QStringLiteral("[END-") + attributesName + u']';
    for (const DocumentSection &section : sections)
        lines << u'[' + section.name + u']' << section.lines << QStringLiteral("[END-") + section.name + u']';
    lines << QStringLiteral("[END-") + kindTag + u']';
    return joinLines(lines);
}

bool isDocumentOfKind(const QString &text, const QString &kindTag)
{
    for (const QString &line : format::splitLines(text)) {
        // A byte-order mark is dropped only from a line's start, and blank lines are skipped; the
        // first line with content decides.
        const QString content = (line.startsWith(QChar(0xFEFF)) ? line.mid(1) : line).trimmed();
        if (!content.isEmpty())
            return content == u'[' + kindTag + u']';
    }
    return false;
}

QString noDocumentMessage(const QString &emptyFileMessage, const QString &downloaded)
{
    // An error text is a line or two; a whole document of another kind is cut short.
    constexpr int shownLines = 5;
    constexpr int shownCharacters = 400;
    const QStringList lines = format::splitLines(downloaded.trimmed());
    // Example: a seven-line answer keeps its first five lines, then is cut to 400 characters with
    // " …" appended, because it had more than five lines.
    QString shown = lines.mid(0, shownLines).join(QStringLiteral("\r\n"));
    if (lines.size() > shownLines || shown.size() > shownCharacters)
        shown = shown.left(shownCharacters) + QStringLiteral(" …");
    // An empty or blank answer shows the kind's message alone.
    return shown.isEmpty() ? emptyFileMessage : emptyFileMessage + QStringLiteral("\r\n") + shown;
}

namespace {

// The attribute section: its lines are values only, so no line inside it is a tag of another
// section, whatever the user typed there.
format::SectionBounds attributeBounds(const QStringList &lines)
{
    return format::findWholeLineSection(attributesName, lines);
}

// Where section `name` sits, its tags read from whole lines outside the attribute values.
format::SectionBounds sectionBounds(const QString &name, const QStringList &lines)
{
    return name == attributesName ? attributeBounds(lines)
                                  : format::findWholeLineSection(name, lines, attributeBounds(lines));
}

// The names of the sections a document has: those whose tags stand on lines of their own,
// with where each sits.
QList<std::pair<QString, format::SectionBounds>> wholeLineSections(const QStringList &lines)
{
    // Matches a line that is only a bracketed name with optional spaces around it. Closing tags
    // and names already seen are skipped, so each section is located once.
    static const QRegularExpression tagLine(QStringLiteral("^\\s*\\[([^\\]]+)\\]\\s*$"));
    QList<std::pair<QString, format::SectionBounds>> sections;
    QStringList seen;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = tagLine.match(line);
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1);
        if (name.startsWith(QStringLiteral("END-")) || seen.contains(name))
            continue;
        seen << name;
        const format::SectionBounds bounds = sectionBounds(name, lines);
        // Only names that findWholeLineSection locates become sections; other bracketed lines stay
        // plain text.
        if (bounds.found())
            sections.append({name, bounds});
    }
    return sections;
}

// What the user calls the attribute section's line `number` (from 1).
QString attributeFieldName(qsizetype number)
{
    static const QStringList names = {
        QStringLiteral("Group"),      QStringLiteral("Description"),  QStringLiteral("Set Password"),
        QStringLiteral("Protect"),    QStringLiteral("Created By"),   QStringLiteral("Created Date"),
        QStringLiteral("Changed by"), QStringLiteral("Changed Date"), QStringLiteral("Machine"),
        QStringLiteral("Line 10"),    QStringLiteral("Long Text"),
    };
    // Lines past the eleventh fall back to "Attribute line N".
    return names.value(number - 1, QStringLiteral("Attribute line %1").arg(number));
}

// The field a line of the document belongs to: an attribute by its name, any other line by
// the innermost section that holds it.
QString fieldOfLine(qsizetype index, const QList<std::pair<QString, format::SectionBounds>> &sections)
{
    const std::pair<QString, format::SectionBounds> *innermost = nullptr;
    for (const auto &section : sections) {
        const format::SectionBounds &b = section.second;
        // Only lines strictly between a section's tags belong to it. Among nesting sections, the
        // one opening last wins, so a value inside the kind's outer tag and an inner section gets
        // the inner name.
        if (index > b.opening && index < b.closing && (!innermost || b.opening > innermost->second.opening))
            innermost = &section;
    }
    if (!innermost)
        return QStringLiteral("A value");
    if (innermost->first == attributesName)
        return attributeFieldName(index - innermost->second.opening);
    // Opening at index 0 is the kind's own tag, so the line sits in no inner section.
    if (innermost->second.opening == 0)
        return QStringLiteral("A header value"); // directly under the kind's opening line
    return QStringLiteral("A value of the %1 section").arg(innermost->first);
}

} // namespace

std::optional<TagInValue> findTagInValue(const QString &documentText)
{
    const QStringList lines = format::splitLines(documentText);
    const auto sections = wholeLineSections(lines);
    QList<qsizetype> tagLines;
    // Tag lines themselves are skipped, so only value lines are searched.
    for (const auto &section : sections)
        tagLines << section.second.opening << section.second.closing;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (tagLines.contains(i))
            continue;
        for (const auto &section : sections) {
            for (const QString &tag :
                 {u'[' + section.first + u']', QStringLiteral("[END-") + section.first + u']'}) {
                // A tag anywhere in the line counts, not only alone on its line.
                if (!lines.at(i).contains(tag))
                    continue;
                // Outside the attribute values a value that is a tag alone cannot be told from
                // the tag line it copies, so it is not given a field it may not belong to.
                const format::SectionBounds attributes = attributeBounds(lines);
                const bool attributeValue = i > attributes.opening && i < attributes.closing;
                const bool alone = lines.at(i).trimmed() == tag;
                return TagInValue{alone && !attributeValue ? QStringLiteral("A value")
                                                           : fieldOfLine(i, sections),
                                  lines.at(i), tag};
            }
        }
    }
    // Lines are checked top down and the first hit returns, so one offending value is reported per
    // save.
    return std::nullopt;
}

QString tagInValueMessage(const TagInValue &found)
{
    return QStringLiteral("%1 \"%2\" holds \"%3\", the tag of a section of the object: the stored "
                          "object would end there when it is read.\r\nPlease change it; nothing was saved !!")
        .arg(found.field, found.value, found.tag);
}

DocumentText::DocumentText(const QString &text)
    : m_lines(format::splitLines(text))
{
}

QString DocumentText::kindTag() const
{
    if (m_lines.isEmpty())
        return {};
    const QString first = m_lines.first().trimmed();
    // A first line that is not bracketed, is a closing tag, or is shorter than three characters
    // such as "[]" gives an empty tag.
    if (first.size() < 3 || !first.startsWith(u'[') || !first.endsWith(u']') || first.startsWith(u"[END-"))
        return {};
    return first.mid(1, first.size() - 2);
}

QStringList DocumentText::headerLines() const
{
    const format::SectionBounds attributes = attributeBounds(m_lines);
    // With an attribute section found, the header is every line between the first line and its
    // opening tag.
    if (attributes.found())
        return m_lines.mid(1, attributes.opening - 1);
    QStringList header;
    const QString opening = u'[' + attributesName + u']';
    // Without one, the header runs to the first line holding the opening tag anywhere, or to the
    // end of the text.
    for (qsizetype i = 1; i < m_lines.size() && !m_lines.at(i).contains(opening); ++i)
        header << m_lines.at(i);
    return header;
}

// Tags are read from the lines that hold them alone: a stored value that happens to hold a
// tag (a description "see [END-CONNECTION]") does not cut its section short.
QString DocumentText::sectionText(const QString &name) const
{
    if (name == attributesName)
        return format::readDocumentSection(name, m_lines);
    return format::readDocumentSection(name, m_lines, attributeBounds(m_lines));
}

QStringList DocumentText::section(const QString &name) const
{
    return format::splitLines(sectionText(name));
}

AttributeReading DocumentText::attributes() const
{
    // A section shorter than ten lines yields default attributes and no damage.
    return readAttributeLines(section(attributesName));
}

} // namespace kivo::repository
