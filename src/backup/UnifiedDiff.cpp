/*
 * Builds the hunks of a unified diff from two line lists. editScript gets the shortest edit script
 * from dtl and reorders each change run so its deletions come before its additions.
 * unifiedDiffHunks then counts how many lines of each side come before every step, and groups
 * changes whose runs of common lines are short enough into one hunk. It writes each hunk as a
 * header followed by its lines, each prefixed with ' ', '-' or '+'.
 */
#include "src/backup/UnifiedDiff.h"

#include <dtl/dtl.hpp>

#include <algorithm>
#include <vector>

namespace kivo::backup {

namespace {

constexpr qsizetype kContext = 3;

enum class Edit { Common, Delete, Add };

struct Step
{
    Edit edit;
    QString line;
};

// The shortest edit script, with each run of changes written as its deletions, then its
// additions.
std::vector<Step> editScript(const QStringList &before, const QStringList &after)
{
    // The inputs are copied into std::vector, the sequence type the dtl::Diff below is
    // instantiated with.
    const std::vector<QString> a(before.begin(), before.end());
    const std::vector<QString> b(after.begin(), after.end());
    dtl::Diff<QString, std::vector<QString>> diff(a, b);
    // Switches dtl to its mode for large sequences before compose builds the edit script.
    diff.onHuge();
    diff.compose();
    std::vector<Step> steps;
    std::vector<Step> adds;
    // Additions wait in `adds` until the next common line or the end, so a run that dtl emits as
    // +x -y comes out as -y +x.
    for (const auto &[line, info] : diff.getSes().getSequence()) {
        if (info.type == dtl::SES_COMMON) {
            steps.insert(steps.end(), adds.begin(), adds.end());
            adds.clear();
            steps.push_back({Edit::Common, line});
        } else if (info.type == dtl::SES_DELETE) {
            steps.push_back({Edit::Delete, line});
        } else {
            adds.push_back({Edit::Add, line});
        }
    }
    steps.insert(steps.end(), adds.begin(), adds.end());
    return steps;
}

// For example, linesBefore 4 with count 0 gives "4,0", count 1 gives "5", and count 3 gives "5,3".
QString range(qsizetype linesBefore, qsizetype count)
{
    if (count == 0)
        return QStringLiteral("%1,0").arg(linesBefore);
    if (count == 1)
        return QString::number(linesBefore + 1);
    return QStringLiteral("%1,%2").arg(linesBefore + 1).arg(count);
}

} // namespace

QString unifiedDiffHunks(const QStringList &before, const QStringList &after)
{
    if (before == after)
        return {};
    const std::vector<Step> steps = editScript(before, after);
    const auto n = qsizetype(steps.size());
    // Lines of each side that come before step k.
    std::vector<qsizetype> aBefore(size_t(n + 1), 0), bBefore(size_t(n + 1), 0);
    for (qsizetype k = 0; k < n; ++k) {
        // A Delete step advances only the before side and an Add step only the after side; for
        // Common, Delete, Add the before counts are 0,1,2,2 and the after counts are 0,1,1,2.
        aBefore[size_t(k + 1)] = aBefore[size_t(k)] + (steps[size_t(k)].edit != Edit::Add);
        bBefore[size_t(k + 1)] = bBefore[size_t(k)] + (steps[size_t(k)].edit != Edit::Delete);
    }
    QString out;
    qsizetype k = 0;
    while (k < n) {
        while (k < n && steps[size_t(k)].edit == Edit::Common)
            ++k;
        if (k == n)
            break;
        // A hunk stops only after more than six common steps, so start never falls inside the
        // previous hunk.
        const qsizetype start = std::max<qsizetype>(0, k - kContext);
        qsizetype lastChange = k;
        qsizetype scan = k + 1;
        // Changes whose gap of common lines is at most twice the context share one hunk.
        while (scan < n) {
            if (steps[size_t(scan)].edit != Edit::Common) {
                lastChange = scan++;
                continue;
            }
            // With the last change at step 10 and common steps 11 to 16, a change at 17 joins this
            // hunk; a seventh common step at 17 ends it.
            if (scan - lastChange > 2 * kContext)
                break;
            ++scan;
        }
        // Up to three trailing common steps, clipped at the end of the script.
        const qsizetype end = std::min(n, lastChange + 1 + kContext);
        // Each side's start and count are differences of the prefix counts at start and end.
        out += QStringLiteral("@@ -%1 +%2 @@\n")
                   .arg(range(aBefore[size_t(start)], aBefore[size_t(end)] - aBefore[size_t(start)]),
                        range(bBefore[size_t(start)], bBefore[size_t(end)] - bBefore[size_t(start)]));
        for (qsizetype i = start; i < end; ++i) {
            const Step &s = steps[size_t(i)];
            out += QLatin1Char(s.edit == Edit::Common   ? ' '
                               : s.edit == Edit::Delete ? '-'
                                                        : '+') +
                   s.line + u'\n';
        }
        k = end;
    }
    return out;
}

} // namespace kivo::backup
