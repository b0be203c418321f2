#pragma once

#include "src/format/DocumentValues.h"
#include "src/format/Sections.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kivo::repository {

// What an editor shows before it closes on a document it cannot take apart.
inline const QString damagedDocumentMessage = QStringLiteral("File Error !!\r\nPlease contact support.");

// The common attribute section every object document carries. `group` is one of
// groupNames() or empty when the stored group is none of them (no selection).
struct DocumentAttributes
{
    QString group = QStringLiteral("Others");
    QString description;
    QString objectPassword;
    bool protect = false;
    QString createdBy;
    QString createdDate;
    QString changedBy;
    QString changedDate;
    QString longText;

    bool operator==(const DocumentAttributes &) const = default;
};

// The attributes as a local copy of the document gives them: a copy on disk cannot make
// anybody the creator or lock the object, so the object password, protect flag and stamps go.
DocumentAttributes localCopyAttributes(DocumentAttributes attributes);

// Who is saving, when and from which machine: the stamp and machine lines come from here.
struct SaveStamp
{
    QString email;
    QDateTime time;
    QString ipAddress;
    QString hostName;
};

const QStringList &groupNames();
// The group name that matches text ignoring case; empty when there is none.
QString matchGroup(const QString &text);
using format::readFlag;
using format::writeFlag;
// "yyyy-mm-dd hh:MM:ss", local time.
QString formatDocumentDate(const QDateTime &time);
using format::decodeBase64Line;
using format::encodeBase64Line;
using format::joinLines;
using format::oneLine;

// The eleven lines between "[ATTRIBUTES]" and "[END-ATTRIBUTES]". The creator stamp is
// kept when the document was loaded before (both created fields hold text); otherwise the
// saver becomes the creator.
QStringList writeAttributeLines(const DocumentAttributes &attributes, const SaveStamp &stamp);

struct AttributeReading
{
    DocumentAttributes attributes;
    QString damage; // why the section cannot be read; empty when it can
};
// Lines of the attribute section. Fewer than ten lines keep the defaults.
AttributeReading readAttributeLines(const QStringList &lines);

// Whether downloaded text is a document of the kind tagged `kindTag`: its first line (after a
// byte-order mark and blank lines) is the kind's opening tag. A gateway's error text is not.
bool isDocumentOfKind(const QString &text, const QString &kindTag);
// What a load shows when the download gave no document of its kind: the kind's empty-file
// message, followed by what the gateway answered instead, if anything (its first lines).
QString noDocumentMessage(const QString &emptyFileMessage, const QString &downloaded);

// A plain value of a document about to be stored that holds a tag of one of the document's
// own sections ("see [END-CONNECTION]"): a reader that finds tags anywhere in a line (the
// gateway's, another workbench's) would end or open that section there.
struct TagInValue
{
    QString field; // what the user calls the value ("Description")
    QString value;
    QString tag;
};
// The first such value of `documentText`; none when every value is safe to store. Only the
// tags of sections the document has count: "[WIP]" in a description is text.
std::optional<TagInValue> findTagInValue(const QString &documentText);
// What the save shows instead of storing such a document.
QString tagInValueMessage(const TagInValue &found);

struct DocumentSection
{
    QString name;
    QStringList lines;
};

// "[TAG]", header lines, the attribute section, the kind's sections, "[END-TAG]", every
// line ended by CR LF.
QString composeDocument(const QString &kindTag, const QStringList &headerLines,
                        const QStringList &attributeLines, const QList<DocumentSection> &sections);

// A stored document cut into lines, with the tagged sections read from it.
class DocumentText
{
public:
    explicit DocumentText(const QString &text);

    const QStringList &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    // The tag of the opening line "[TAG]"; empty when the first line is no such tag.
    QString kindTag() const;
    // Lines between the opening line and "[ATTRIBUTES]".
    QStringList headerLines() const;
    QString sectionText(const QString &name) const;
    QStringList section(const QString &name) const;
    AttributeReading attributes() const;

private:
    QStringList m_lines;
};

// What a kind's loadData gives back: the attributes, the kind's content (none when only the
// attributes were asked for or the stored content is too short to fill the fields), and the
// reason when the document is damaged.
template <typename Content> struct LoadedDocument
{
    DocumentAttributes attributes;
    std::optional<Content> content;
    QString damage;

    bool damaged() const { return !damage.isEmpty(); }
};

// The loading every kind shares: the attribute section always, the kind's content (through
// readContent(document, loaded)) only when `all` is asked for and the attributes were readable.
template <typename Content, typename ReadContent>
LoadedDocument<Content> loadDocument(const QString &text, bool all, ReadContent readContent)
{
    LoadedDocument<Content> loaded;
    const DocumentText document(text);
    AttributeReading reading = document.attributes();
    loaded.attributes = reading.attributes;
    loaded.damage = reading.damage;
    if (all && !loaded.damaged())
        readContent(document, loaded);
    return loaded;
}

} // namespace kivo::repository
