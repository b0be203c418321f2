#pragma once

#include "src/format/TransferText.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

// The upload text of a restore: a short header (program, package, replace flag, old and new
// names) followed by the chosen groups of transfer-text sections. The workbench writes it,
// the gateway's inbound reads it.
namespace kivo::format {

enum class UploadGroup : int { SourceCode, Screens, GuiStatus, TextElements };
inline constexpr int kUploadGroupCount = 4;

// The sections of a group, in the order they are written.
const QList<TransferSection> &uploadGroupSections(UploadGroup group);

struct SourceRename
{
    QString oldName;
    QString newName;

    bool operator==(const SourceRename &) const = default;
};

struct UploadRequest
{
    QString program;
    QString package;
    bool replace = false;
    QList<SourceRename> renames;
    std::array<bool, kUploadGroupCount> groups{true, true, true, true};
    // The chosen groups' sections; the lines of other sections are never written.
    TransferText sections;

    bool hasGroup(UploadGroup group) const { return groups[size_t(group)]; }
};

// "[PARAMETER]", "program;package;X" (or "; " at the end without replace),
// "[END-PARAMETER]", "[SOURCE_NAME]", one "old;new" line per rename, "[END-SOURCE_NAME]",
// then each chosen group's sections: start tag, lines, one empty line, end tag. Every line
// ends with CR LF. Lines travel exactly as they are in `sections`.
QString writeUploadText(const UploadRequest &request);

// Reads what writeUploadText wrote. A group counts as chosen when the start tag of its first
// section is present; the one empty line the writer puts before each end tag is dropped.
// Nothing when there is no parameter line with at least a program name.
std::optional<UploadRequest> readUploadText(const QString &text);

} // namespace kivo::format
