#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

// The transfer text: one ABAP program with all its parts as tagged sections of records.
// The gateway writes it (download), the workbench reads it (backup, browser, workbench) and
// sends chosen sections back (restore). Both sides share this model so they agree on the
// section names and the record syntax.
namespace kivo::format {

// In the order the client reads them.
enum class TransferSection : int {
    SourceCode,
    SourceAttribute,
    SourceTitle,
    TextElements,
    MenuText,
    ObjectTree,
    Screens,
    ScreensDescription,
    ScreensElements,
    ScreensFlowLogic,
    ScreensParams,
    StatusList,
    StatusMenuTree,
    StatusFunctionKeys,
    Functions,
    Tables,
    TablesDescription,
    CuaSta,
    CuaFun,
    CuaMen,
    CuaMtx,
    CuaAct,
    CuaBut,
    CuaPfk,
    CuaSet,
    CuaDoc,
    CuaTit,
    CuaBiv,
};
inline constexpr int kTransferSectionCount = 28;

const std::array<TransferSection, kTransferSectionCount> &transferSections();
// "SOURCE_CODE", "SCREENS_FLOWLOGIC", "CUA_BIV" ...
QString transferSectionName(TransferSection section);
std::optional<TransferSection> transferSectionNamed(QStringView name);

// The fields of one record: split at ";" strictly (blanks are data, empty fields count, a
// field that begins with a double quote is quoted).
QStringList transferFields(const QString &record);
// Field `index` of a record, or empty text when the record has fewer fields.
QString transferField(const QStringList &fields, int index);
// The record for `fields`, quoting exactly the fields a reader would otherwise cut or
// unquote: those holding ";" and those beginning with a double quote.
QString transferRecord(const QStringList &fields);

// The lines of a transfer text. Lines are separated by CR LF; a lone CR or LF inside a line
// is part of it, so every line travels byte for byte. A text without any CR LF is taken as
// LF-separated. A final line break does not start another line.
QStringList transferLines(const QString &text);

// One list per section, each holding the section's lines unchanged and in order.
class TransferText
{
public:
    TransferText() = default;

    // Cuts the sections with the tagged-section rule: a section is the lines after the first
    // line that contains "[NAME]" up to, not including, the first later line that contains
    // "[END-NAME]"; an end tag before the start tag gives an empty section.
    static TransferText fromLines(const QStringList &lines);
    static TransferText fromText(const QString &text);

    const QStringList &lines(TransferSection section) const;
    void setLines(TransferSection section, QStringList lines);
    void appendLine(TransferSection section, const QString &line);
    bool isEmpty() const;

    // Every section in table order as its start tag, its lines and its end tag, each line
    // followed by CR LF. Sections without lines are written as the two tags.
    QString toText() const;

    bool operator==(const TransferText &) const = default;

private:
    std::array<QStringList, kTransferSectionCount> m_sections;
};

// One record of the gateway's program list ("~" fields). The client reads fields 0, 1,
// 13, 14, 15, 16 and 30; the gateway fills the others as it likes.
struct AbapListRecord
{
    QString position;
    QString name;
    QString description;
    QString author;
    QString createdOn;
    QString changedBy;
    QString changedOn;

    bool operator==(const AbapListRecord &) const = default;
};

inline constexpr int kAbapListFieldCount = 31;

// Nothing for a line without "~" (a header or message line). Fields are trimmed of blanks
// and control characters; missing fields read as empty.
std::optional<AbapListRecord> readAbapListRecord(const QString &line);
// The line the gateway sends: 31 fields, each closed by "~".
QString writeAbapListRecord(const AbapListRecord &record);

} // namespace kivo::format
