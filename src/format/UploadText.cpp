/*
 * Writes and reads the upload text of a restore: the parameter line, the rename lines, and the
 * sections of each chosen group. writeUploadText emits the groups in UploadGroup order through
 * uploadGroupSections. readUploadText recovers each part with the tagged-section reader and turns
 * it back into lines with transferLines, deciding for each group by the presence of its first
 * section's start tag. The reader drops one trailing empty line from each section, which pairs
 * with the blank line writeSection puts before each end tag, so the two must change together.
 */
#include "src/format/UploadText.h"

#include "src/format/Sections.h"

namespace kivo::format {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

void writeSection(QString &out, const QString &name, const QStringList &lines)
{
    out += u'[' + name + u']' + kCrLf;
    for (const QString &line : lines)
        out += line + kCrLf;
    // The extra CR LF before the end tag adds one empty line to every section, including an empty
    // one.
    out += kCrLf + QStringLiteral("[END-") + name + u']' + kCrLf;
}

QStringList sectionLines(const QString &name, const QStringList &lines)
{
    // readSection returns the lines each followed by CR LF, and transferLines splits them back and
    // drops the final break; an absent or empty section gives "" and so no lines.
    return transferLines(readSection(name, lines));
}

bool hasStartTag(const QString &name, const QStringList &lines)
{
    // Matches the tag anywhere in a line, as readSection does.
    const QString opening = u'[' + name + u']';
    for (const QString &line : lines)
        if (line.contains(opening))
            return true;
    return false;
}

} // namespace

const QList<TransferSection> &uploadGroupSections(UploadGroup group)
{
    using S = TransferSection;
    // Built on the first call and indexed by the UploadGroup value, so its order must follow the
    // enum.
    static const std::array<QList<TransferSection>, kUploadGroupCount> groups = {
        QList<S>{S::SourceCode, S::SourceAttribute, S::SourceTitle},
        QList<S>{S::Screens, S::ScreensDescription, S::ScreensElements, S::ScreensFlowLogic,
                 S::ScreensParams},
        QList<S>{S::CuaSta, S::CuaFun, S::CuaMen, S::CuaMtx, S::CuaAct, S::CuaBut, S::CuaPfk, S::CuaSet,
                 S::CuaDoc, S::CuaTit, S::CuaBiv},
        QList<S>{S::TextElements},
    };
    return groups[size_t(group)];
}

QString writeUploadText(const UploadRequest &request)
{
    QString out = QStringLiteral("[PARAMETER]") + kCrLf;
    // Without replace the third field is a blank, which the reader trims to empty, so only "X"
    // reads as replace.
    out += request.program + u';' + request.package +
           (request.replace ? QStringLiteral(";X") : QStringLiteral("; ")) + kCrLf;
    out += QStringLiteral("[END-PARAMETER]") + kCrLf;
    out += QStringLiteral("[SOURCE_NAME]") + kCrLf;
    for (const SourceRename &r : request.renames)
        out += r.oldName + u';' + r.newName + kCrLf;
    out += QStringLiteral("[END-SOURCE_NAME]") + kCrLf;
    for (int g = 0; g < kUploadGroupCount; ++g) {
        // An unchosen group writes no tags at all, which is how the reader tells it was not
        // chosen.
        if (!request.groups[g])
            continue;
        for (const TransferSection section : uploadGroupSections(UploadGroup(g)))
            writeSection(out, transferSectionName(section), request.sections.lines(section));
    }
    return out;
}

std::optional<UploadRequest> readUploadText(const QString &text)
{
    const QStringList lines = transferLines(text);
    const QStringList parameter = sectionLines(QStringLiteral("PARAMETER"), lines);
    // Nothing when the PARAMETER section is missing or holds no lines.
    if (parameter.isEmpty())
        return std::nullopt;
    const QStringList fields = transferFields(parameter.first());
    UploadRequest request;
    request.program = transferField(fields, 0).trimmed();
    if (request.program.isEmpty())
        return std::nullopt;
    request.package = transferField(fields, 1).trimmed();
    request.replace = transferField(fields, 2).trimmed() == u"X";
    for (const QString &line : sectionLines(QStringLiteral("SOURCE_NAME"), lines)) {
        if (line.isEmpty())
            continue;
        const QStringList pair = transferFields(line);
        request.renames << SourceRename{transferField(pair, 0), transferField(pair, 1)};
    }
    for (int g = 0; g < kUploadGroupCount; ++g) {
        const QList<TransferSection> &sections = uploadGroupSections(UploadGroup(g));
        // Every group's flag is overwritten here, so the default of true never survives reading.
        request.groups[g] = hasStartTag(transferSectionName(sections.first()), lines);
        if (!request.groups[g])
            continue;
        for (const TransferSection section : sections) {
            QStringList content = sectionLines(transferSectionName(section), lines);
            // The section "a" is written as "a", "" before its end tag and read back as "a", "",
            // so dropping the last empty line restores "a"; an empty section reads as one empty
            // line and ends with none.
            if (!content.isEmpty() && content.last().isEmpty())
                content.removeLast();
            request.sections.setLines(section, content);
        }
    }
    return request;
}

} // namespace kivo::format
