/*
 * Maps the 28 transfer sections to their tag names and back, cuts a transfer text into one line
 * list per section and writes it back, and reads and writes the "~"-separated program list
 * records. The names in kNames sit in enum order, so the integer value of a TransferSection
 * indexes both kNames and TransferText::m_sections; every name lookup, the reader and the writer
 * depend on that alignment. Records are split and joined by the strict splitter, with ";" for
 * transfer records and "~" for list records.
 */
#include "src/format/TransferText.h"

#include "src/format/StrictSplit.h"

namespace kivo::format {

namespace {

// Indexed by the integer value of TransferSection, so a name must stand at the same position as
// its enum value; moving one entry would make transferSectionName, transferSectionNamed, fromLines
// and toText all use the wrong tag for that section.
constexpr std::array<const char *, kTransferSectionCount> kNames = {"SOURCE_CODE",
                                                                    "SOURCE_ATTRIBUTE",
                                                                    "SOURCE_TITLE",
                                                                    "TEXT_ELEMENTS",
                                                                    "MENUTEXT",
                                                                    "OBJECTTREE",
                                                                    "SCREENS",
                                                                    "SCREENS_DESCRIPTION",
                                                                    "SCREENS_ELEMENTS",
                                                                    "SCREENS_FLOWLOGIC",
                                                                    "SCREENS_PARAMS",
                                                                    "STATUS_LIST",
                                                                    "STATUS_MENUTREE",
                                                                    "STATUS_FUNCTIONKEYS",
                                                                    "FUNCTIONS",
                                                                    "TABLES",
                                                                    "TABLES_DESCRIPTION",
                                                                    "CUA_STA",
                                                                    "CUA_FUN",
                                                                    "CUA_MEN",
                                                                    "CUA_MTX",
                                                                    "CUA_ACT",
                                                                    "CUA_BUT",
                                                                    "CUA_PFK",
                                                                    "CUA_SET",
                                                                    "CUA_DOC",
                                                                    "CUA_TIT",
                                                                    "CUA_BIV"};

// Builds the enum values 0 to kTransferSectionCount - 1 at compile time, which is the table order
// that transferSections hands out.
constexpr std::array<TransferSection, kTransferSectionCount> makeSections()
{
    std::array<TransferSection, kTransferSectionCount> all{};
    for (int i = 0; i < kTransferSectionCount; ++i)
        all[i] = TransferSection(i);
    return all;
}

// The characters the list reader trims: blanks and control characters.
QString trimmedField(const QString &field)
{
    // A field made only of such characters leaves begin equal to end and gives empty text; for
    // example "  ab\t" gives "ab".
    qsizetype begin = 0;
    qsizetype end = field.size();
    while (begin < end && field.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && field.at(end - 1).unicode() <= 32)
        --end;
    return field.mid(begin, end - begin);
}

// Where one section stands while the lines go by.
enum class Cut { Waiting, Open, Done };

} // namespace

const std::array<TransferSection, kTransferSectionCount> &transferSections()
{
    // Built once; the returned reference stays valid for the life of the program.
    static constexpr auto all = makeSections();
    return all;
}

QString transferSectionName(TransferSection section)
{
    // The section must be one of the enum's values, since the index into kNames is not checked.
    return QString::fromLatin1(kNames[size_t(section)]);
}

std::optional<TransferSection> transferSectionNamed(QStringView name)
{
    // Linear scan with an exact, case-sensitive match, so "source_code" gives nothing.
    for (int i = 0; i < kTransferSectionCount; ++i)
        if (name == QLatin1String(kNames[i]))
            return TransferSection(i);
    return std::nullopt;
}

QStringList transferFields(const QString &record)
{
    return splitStrict(record, u';');
}

QString transferField(const QStringList &fields, int index)
{
    // A negative index also gives empty text, so callers may ask for any field without checking
    // the record's length.
    return index >= 0 && index < fields.size() ? fields.at(index) : QString();
}

QString transferRecord(const QStringList &fields)
{
    return joinStrict(fields, u';');
}

QStringList transferLines(const QString &text)
{
    // The separator is chosen once for the whole text: "a\r\nb\nc" gives "a" and "b\nc", keeping
    // the lone LF in its line. "a\nb\n" splits to "a", "b", "" and the empty last entry is
    // dropped; empty text splits to one empty entry and so gives no lines.
    const QString separator = text.contains(u"\r\n") ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = text.split(separator);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TransferText TransferText::fromLines(const QStringList &lines)
{
    // One walk for all sections. Each section follows the tagged-section rule on its own, so
    // a line may belong to several sections when tags nest or an end tag is missing.
    std::array<QString, kTransferSectionCount> opening, closing;
    // Tags are built once per call rather than once per line.
    for (int i = 0; i < kTransferSectionCount; ++i) {
        opening[i] = u'[' + QLatin1String(kNames[i]) + u']';
        closing[i] = QStringLiteral("[END-") + QLatin1String(kNames[i]) + u']';
    }
    // A std::array of an enum is not initialised by its declaration, so every state has to be set
    // to Waiting before the walk.
    std::array<Cut, kTransferSectionCount> state;
    state.fill(Cut::Waiting);
    TransferText text;
    for (const QString &line : lines) {
        // A line without "[" holds no tag: it only extends the open sections.
        const bool mayHoldTag = line.contains(u'[');
        for (int i = 0; i < kTransferSectionCount; ++i) {
            if (state[i] == Cut::Done)
                continue;
            // The end tag is tested first: a line holding both tags of a waiting section ends it
            // empty, and an open section that meets a second line with its own start tag keeps
            // that line as data, since the start tag is looked for only while the section waits.
            if (mayHoldTag && line.contains(closing[i])) {
                state[i] = Cut::Done;
            } else if (state[i] == Cut::Open) {
                // For "[X]", "a", "[END-X]" section X gets the single line "a"; tag lines
                // themselves are never stored.
                text.m_sections[i].append(line);
            } else if (mayHoldTag && line.contains(opening[i])) {
                state[i] = Cut::Open;
            }
        }
    }
    return text;
}

TransferText TransferText::fromText(const QString &text)
{
    return fromLines(transferLines(text));
}

const QStringList &TransferText::lines(TransferSection section) const
{
    return m_sections[size_t(section)];
}

void TransferText::setLines(TransferSection section, QStringList lines)
{
    m_sections[size_t(section)] = std::move(lines);
}

void TransferText::appendLine(TransferSection section, const QString &line)
{
    m_sections[size_t(section)].append(line);
}

bool TransferText::isEmpty() const
{
    for (const QStringList &lines : m_sections)
        if (!lines.isEmpty())
            return false;
    return true;
}

QString TransferText::toText() const
{
    QString out;
    for (int i = 0; i < kTransferSectionCount; ++i) {
        // Every section is written, even an empty one, so the output always holds all 28 tag pairs
        // in table order.
        out += u'[' + QLatin1String(kNames[i]) + QStringLiteral("]\r\n");
        for (const QString &line : m_sections[i])
            out += line + QStringLiteral("\r\n");
        out += QStringLiteral("[END-") + QLatin1String(kNames[i]) + QStringLiteral("]\r\n");
    }
    return out;
}

std::optional<AbapListRecord> readAbapListRecord(const QString &line)
{
    // A line without "~" yields no record, which lets callers feed a whole reply line by line.
    if (!line.contains(u'~'))
        return std::nullopt;
    const QStringList fields = splitStrict(line, u'~');
    const auto field = [&fields](int i) { return trimmedField(transferField(fields, i)); };
    // The aggregate follows the declaration order of AbapListRecord (position, name, description,
    // author, createdOn, changedBy, changedOn), which is why field 30 comes third.
    return AbapListRecord{field(0), field(1), field(30), field(13), field(14), field(15), field(16)};
}

QString writeAbapListRecord(const AbapListRecord &record)
{
    // Starts with 31 empty strings so that every field not set below is written empty; with 31
    // fields the single-empty-field case of joinStrict never applies.
    QStringList fields(kAbapListFieldCount);
    fields[0] = record.position;
    fields[1] = record.name;
    fields[13] = record.author;
    fields[14] = record.createdOn;
    fields[15] = record.changedBy;
    fields[16] = record.changedOn;
    fields[30] = record.description;
    // Every field closed by "~": the joined fields plus a final delimiter.
    return joinStrict(fields, u'~') + u'~';
}

} // namespace kivo::format
