#include "src/repository/Document.h"

#include "src/format/Encoders.h"

#include <QRegularExpression>

namespace kivo::repository {

namespace {

const QString crLf = QStringLiteral("\r\n");
const QString attributesName = QStringLiteral("ATTRIBUTES");

} // namespace

const QStringList &groupNames()
{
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
    for (const QString &name : groupNames())
        if (name.compare(text, Qt::CaseInsensitive) == 0)
            return name;
    return {};
}

std::optional<bool> readFlag(const QString &text)
{
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const qlonglong number = text.toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return number != 0;
}

QString writeFlag(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString formatDocumentDate(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString oneLine(const QString &value)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    QString result = value;
    return result.replace(lineBreak, QStringLiteral(" "));
}

QString encodeBase64Line(const QString &text)
{
    return format::encodeBase64Passes(text, 0);
}

// Stricter than the shared decoder on purpose: a line that is not Base64 marks the
// document as damaged instead of decoding to noise.
std::optional<QString> decodeBase64Line(const QString &line)
{
    auto decoded = QByteArray::fromBase64Encoding(line.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return QString::fromUtf8(*decoded);
}

QString joinLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + crLf;
    return text;
}

QStringList writeAttributeLines(const DocumentAttributes &attributes, const SaveStamp &stamp)
{
    const QString now = formatDocumentDate(stamp.time);
    const bool loadedBefore = !attributes.createdBy.isEmpty() && !attributes.createdDate.isEmpty();
    QStringList lines;
    lines << oneLine(attributes.group) << oneLine(attributes.description)
          << encodeBase64Line(attributes.objectPassword) << writeFlag(attributes.protect);
    if (loadedBefore)
        lines << oneLine(attributes.createdBy) << oneLine(attributes.createdDate) << oneLine(stamp.email)
              << now;
    else
        lines << oneLine(stamp.email) << now << QString() << QString();
    lines << oneLine(stamp.ipAddress + u'~' + stamp.hostName + u'~') << QString()
          << encodeBase64Line(attributes.longText);
    return lines;
}

AttributeReading readAttributeLines(const QStringList &lines)
{
    AttributeReading reading;
    if (lines.size() < 10)
        return reading;
    if (lines.size() == 10) {
        reading.damage = QStringLiteral("the attribute section lacks its long text line");
        return reading;
    }
    const auto password = decodeBase64Line(lines.at(2));
    const auto protect = readFlag(lines.at(3));
    const auto longText = decodeBase64Line(lines.at(10));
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
    lines << u'[' + kindTag + u']' << headerLines;
    lines << u'[' + attributesName + u']' << attributeLines
          << QStringLiteral("[END-") + attributesName + u']';
    for (const DocumentSection &section : sections)
        lines << u'[' + section.name + u']' << section.lines << QStringLiteral("[END-") + section.name + u']';
    lines << QStringLiteral("[END-") + kindTag + u']';
    return joinLines(lines);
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
    if (first.size() < 3 || !first.startsWith(u'[') || !first.endsWith(u']') || first.startsWith(u"[END-"))
        return {};
    return first.mid(1, first.size() - 2);
}

QStringList DocumentText::headerLines() const
{
    QStringList header;
    const QString opening = u'[' + attributesName + u']';
    for (qsizetype i = 1; i < m_lines.size() && !m_lines.at(i).contains(opening); ++i)
        header << m_lines.at(i);
    return header;
}

QString DocumentText::sectionText(const QString &name) const
{
    return format::readSection(name, m_lines);
}

QStringList DocumentText::section(const QString &name) const
{
    return format::splitLines(sectionText(name));
}

AttributeReading DocumentText::attributes() const
{
    return readAttributeLines(section(attributesName));
}

} // namespace kivo::repository
