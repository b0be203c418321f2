/*
 * Fills template lines and collects them into ABAP programs. fill scans a line once for "{NAME}"
 * slots and looks up the caller's values before the extra ones. AbapLines supplies {S} and {N} as
 * those extra slots, so a caller's own S or N overrides them. The heading, form and statement
 * helpers append their fixed shapes to the same list of lines.
 */
#include "src/abap/generator/AbapTemplate.h"

namespace kivo::generator {

namespace {

const Slot *findSlot(QStringView name, std::span<const Slot> slotList)
{
    for (const Slot &slot : slotList)
        if (slot.name == name)
            return &slot;
    return nullptr;
}

} // namespace

QString fill(QStringView line, std::initializer_list<Slot> values, std::span<const Slot> more)
{
    QString out;
    out.reserve(line.size() + 32);
    qsizetype done = 0;
    // After a replacement the search goes on after the closing brace. After an unknown name it
    // goes on one character after the opening brace, so in "{ {F}" the first "{" stays and {F} is
    // still filled.
    for (qsizetype open = line.indexOf(u'{'); open >= 0; open = line.indexOf(u'{', open + 1)) {
        const qsizetype close = line.indexOf(u'}', open + 1);
        if (close < 0)
            break;
        const QStringView name = line.sliced(open + 1, close - open - 1);
        const Slot *slot = findSlot(name, std::span<const Slot>(values.begin(), values.size()));
        if (!slot)
            slot = findSlot(name, more);
        if (!slot)
            continue;
        // The text copied since the last slot, then the value. The value goes only to `out` and is
        // never searched again.
        out += line.sliced(done, open - done);
        out += slot->value;
        done = close + 1;
        open = close;
    }
    // For "a{X}b" with X = "1" this yields "a" + "1" + "b" = "a1b", and a line without slots is
    // returned as it is.
    out += line.sliced(done);
    return out;
}

QString structureIdentifier(const QString &structure)
{
    QString name = structure;
    return name.replace(u'/', u'_');
}

QString rule()
{
    return u'"' + QString(68, u'-') + u'*';
}

QString rule75()
{
    return u'"' + QString(75, u'-');
}

QString abapLiteral(QStringView text)
{
    QString quoted = text.toString();
    // For example, it's becomes 'it''s'.
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

void AbapLines::add(QStringView line, std::initializer_list<Slot> values)
{
    // The names point at this object's members and are valid only for the call.
    const Slot names[] = {{u"S", m_structure}, {u"N", m_identifier}};
    m_lines.append(fill(line, values, names));
}

void AbapLines::add(TemplateBlock block, std::initializer_list<Slot> values)
{
    const Slot names[] = {{u"S", m_structure}, {u"N", m_identifier}};
    for (const QStringView line : block)
        m_lines.append(fill(line, values, names));
}

void AbapLines::blank(int count)
{
    // A count of zero or less adds nothing.
    for (int i = 0; i < count; ++i)
        m_lines.append(QString());
}

void AbapLines::heading(QStringView title)
{
    m_lines.append(rule());
    m_lines.append(QStringLiteral("\"  ") + title.toString());
    m_lines.append(rule());
}

void AbapLines::form(QStringView title, const QString &formLine, const QStringList &body)
{
    heading(title);
    m_lines.append(formLine);
    m_lines.append(body);
    m_lines.append(QStringLiteral("ENDFORM."));
}

void AbapLines::writeText(const QString &text)
{
    m_lines.append(QStringLiteral("  WRITE : / ") + abapLiteral(text) + u'.');
}

void AbapLines::closeStatement()
{
    // An empty writer stays empty: no lone period is added.
    if (m_lines.isEmpty())
        return;
    QString &last = m_lines.last();
    if (last.endsWith(u','))
        last.chop(1);
    last += u'.';
}

} // namespace kivo::generator
