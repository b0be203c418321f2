/*
 * Turns a stored document text into a readable description for tools that only look at documents,
 * and builds the message a save shows for values the Windows-1252 code page cannot hold.
 * describeDocument checks the text in order (empty, kind tag, closing line, attribute section) and
 * stops at the first damage it finds. It then adds the attribute section with the object password
 * masked. The rest goes to the kind's codec found through documentCodec, or, when the kind has
 * none, the raw header lines are listed.
 */
#include "src/repository/DocumentCodec.h"

#include "src/format/Codepage1252.h"
#include "src/repository/AbapSourceDocument.h"
#include "src/repository/FtpConnectionDocument.h"
#include "src/repository/OutboundDocument.h"
#include "src/repository/SapConnectionDocument.h"
#include "src/repository/SqlConnectionDocument.h"
#include "src/repository/SqlSourceDocument.h"

namespace kivo::repository {

// The function-local statics are built once, on the first call, and live to the end of the
// program, so the returned pointer stays valid. An id that no codec in the list reports as its
// kind gets nullptr.
const DocumentCodec *documentCodec(DocumentKindId id)
{
    // A new kind adds its codec here.
    static const SapConnectionDocument sapConnection;
    static const SqlConnectionDocument sqlConnection;
    static const FtpConnectionDocument ftpConnection;
    static const AbapSourceDocument abapSource;
    static const SqlSourceDocument sqlSource;
    static const OutboundDocument outbound;
    static const QList<const DocumentCodec *> codecs = {&sapConnection, &sqlConnection, &ftpConnection,
                                                        &abapSource,    &sqlSource,     &outbound};
    for (const DocumentCodec *codec : codecs)
        if (codec->kind().id == id)
            return codec;
    return nullptr;
}

QString maskSecret(const QString &secret)
{
    // Hides the length as well as the value: any non-empty secret gives the same fixed mask, and
    // an empty one stays empty so the reader still sees that none is set.
    return secret.isEmpty() ? QString() : QStringLiteral("********");
}

QString codePageRefusal(const QList<DescribedField> &values)
{
    QStringList lines;
    for (const DescribedField &value : values) {
        // A field whose value holds only code-page characters adds no line, so the refusal names
        // just the offending fields.
        const QStringList outside = format::charactersOutsideCodepage1252(value.value);
        if (outside.isEmpty())
            continue;
        QStringList shown;
        // Each character is shown with its first code point in upper-case hex, padded to four
        // digits: "ā" becomes "ā" (U+0101), while a code point above U+FFFF keeps all of its
        // digits.
        for (const QString &character : outside)
            shown << QStringLiteral("\"%1\" (U+%2)")
                         .arg(character)
                         .arg(QString::number(character.toUcs4().value(0), 16).toUpper(), 4, u'0');
        lines << value.label + QStringLiteral(": ") + shown.join(QStringLiteral(", "));
    }
    // An empty result is the signal that the save may go ahead.
    if (lines.isEmpty())
        return {};
    return QStringLiteral("These characters cannot be stored (the object keeps its values in the "
                          "Windows-1252 character set) and would come back as \"?\":\r\n") +
           lines.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\nPlease change them; nothing was saved !!");
}

DocumentDescription describeDocument(const QString &text)
{
    DocumentDescription description;
    // A file saved by an editor may start with a byte-order mark.
    const DocumentText document(text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text);
    // A text that held only the byte-order mark is empty here as well and counts as damage before
    // any tag lookup.
    if (document.isEmpty()) {
        description.damage = QStringLiteral("the document is empty");
        return description;
    }
    const QString tag = document.kindTag();
    description.kind = documentKindByTag(tag);
    if (!description.kind) {
        description.damage = tag.isEmpty() ? QStringLiteral("the first line is not a kind tag")
                                           : QStringLiteral("unknown document kind \"%1\"").arg(tag);
        return description;
    }
    // Only the last line is checked, and only for containing the closing tag: a SQL-SOURCE
    // document needs "[END-SQL-SOURCE]" somewhere on its last line.
    if (!document.lines().last().contains(QStringLiteral("[END-") + tag + u']')) {
        description.damage = QStringLiteral("the closing line \"[END-%1]\" is missing").arg(tag);
        return description;
    }

    const QStringList attributeLines = document.section(QStringLiteral("ATTRIBUTES"));
    const AttributeReading reading = readAttributeLines(attributeLines);
    if (!reading.damage.isEmpty()) {
        description.damage = reading.damage;
        return description;
    }
    const DocumentAttributes &a = reading.attributes;
    DescribedSection attributes{QStringLiteral("ATTRIBUTES"), {}};
    // A section of fewer than ten lines gets the note, and its ninth line (index 8) is still shown
    // as "Saved on" when present, so a nine-line section shows both.
    if (attributeLines.size() < 10) {
        attributes.fields << DescribedField{
            QStringLiteral("Note"), QStringLiteral("attribute section missing or short, defaults apply")};
    }
    attributes.fields << DescribedField{QStringLiteral("Group"), a.group}
                      << DescribedField{QStringLiteral("Description"), a.description}
                      << DescribedField{QStringLiteral("Object password"), maskSecret(a.objectPassword)}
                      << DescribedField{QStringLiteral("Protected"),
                                        a.protect ? QStringLiteral("yes") : QStringLiteral("no")}
                      << DescribedField{QStringLiteral("Created by"), a.createdBy}
                      << DescribedField{QStringLiteral("Created date"), a.createdDate}
                      << DescribedField{QStringLiteral("Changed by"), a.changedBy}
                      << DescribedField{QStringLiteral("Changed date"), a.changedDate};
    if (attributeLines.size() > 8)
        attributes.fields << DescribedField{QStringLiteral("Saved on"), attributeLines.at(8)};
    attributes.fields << DescribedField{QStringLiteral("Long text"), a.longText};
    description.sections << attributes;

    // Whether a codec exists is decided by documentCodec, not by the kind table, so a kind that is
    // listed there may still take the else branch.
    if (const DocumentCodec *codec = documentCodec(description.kind->id)) {
        codec->describeContent(document, description);
    } else {
        // Without a codec the header lines are still worth seeing as they are.
        DescribedSection header{QStringLiteral("HEADER"), {}};
        const QStringList headerLines = document.headerLines();
        for (qsizetype i = 0; i < headerLines.size(); ++i)
            header.fields << DescribedField{QStringLiteral("Line %1").arg(i + 1), headerLines.at(i)};
        if (!header.fields.isEmpty())
            description.sections << header;
        description.sections << DescribedSection{
            QStringLiteral("CONTENT"),
            {DescribedField{QStringLiteral("Note"),
                            QStringLiteral("the sections of this kind are not decoded")}}};
    }
    return description;
}

} // namespace kivo::repository
