#pragma once

#include "src/repository/Document.h"
#include "src/repository/DocumentCodec.h"

#include <QString>
#include <QStringList>

namespace kivo::repository {

// The "CONNECTION" section the three connection kinds share: one line holding their block
// of lines through the six-bit encoder at level 2.
inline const QString connectionSectionName = QStringLiteral("CONNECTION");

DocumentSection encodeConnectionSection(const QString &blockText);
// The decoded block text; empty when the section is missing.
QString decodeConnectionSection(const DocumentText &document);

// The decoded block's lines: none when the block is shorter than `shortestRead` lines (the
// fields stay empty); a block of at least that many but fewer than `fullLength` lines lacks a
// line that is read, so it gives none and the damage.
struct ConnectionBlock
{
    std::optional<QStringList> lines;
    QString damage;
};
ConnectionBlock readConnectionBlock(const DocumentText &document, int shortestRead, int fullLength);

// A whole connection document: the attribute section, then the block.
QString composeConnectionDocument(const DocumentKind &kind, const DocumentAttributes &attributes,
                                  const SaveStamp &stamp, const QString &blockText);

// Adds the decoded connection block to a description: its fields, a note when no block is
// stored, or the damage.
template <typename Content, typename Fields>
void describeConnection(const LoadedDocument<Content> &loaded, DocumentDescription &description,
                        Fields fields)
{
    if (loaded.damaged()) {
        description.damage = loaded.damage;
        return;
    }
    DescribedSection section{connectionSectionName, {}};
    if (loaded.content)
        section.fields = fields(*loaded.content);
    else
        section.fields << DescribedField{QStringLiteral("Note"),
                                         QStringLiteral("no connection block stored")};
    description.sections << section;
}

} // namespace kivo::repository
