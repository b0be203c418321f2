#pragma once

#include <QString>
#include <QStringList>

namespace kivo::backup {

// The hunks of a unified diff (three lines of context, "@@ -a,b +c,d @@" headers as GNU diff
// writes them) turning `before` into `after`; empty when the two are equal. Each output line
// ends with LF. The file header lines are the caller's.
QString unifiedDiffHunks(const QStringList &before, const QStringList &after);

} // namespace kivo::backup
