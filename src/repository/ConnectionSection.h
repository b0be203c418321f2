#pragma once

#include "repository/Document.h"

#include <QString>
#include <QStringList>

namespace kivo::repository {

// The "CONNECTION" section the three connection kinds share: one line holding their block
// of lines through the six-bit encoder at level 2.
inline const QString connectionSectionName = QStringLiteral("CONNECTION");

DocumentSection encodeConnectionSection(const QString &blockText);
// The decoded block text; empty when the section is missing.
QString decodeConnectionSection(const DocumentText &document);

} // namespace kivo::repository
