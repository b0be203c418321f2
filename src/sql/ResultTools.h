#pragma once

#include "src/sql/SqlResult.h"

#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>

namespace kivo::sql {

// --- search -------------------------------------------------------------------------------

// The result grid's search: the cells of rows and columns from 1 that contain the text in any
// letter case. `lines` holds one line per hit, "row;column;text;", as the hit list shows them,
// but at most `maxHits`; `total` counts every hit.
struct GridSearch
{
    QStringList lines;
    QList<QPair<int, int>> cells; // (table row, column) of the listed hits
    qint64 total = 0;
    bool capped() const { return total > lines.size(); }
};
GridSearch searchResult(const SqlReply &reply, const QString &text, int maxHits,
                        const CancelToken &cancel = {}, const SqlReply::Progress &progress = {});
// What the hit list adds below a capped list.
QString cappedHitsNote(const GridSearch &search);

// --- export and copy ------------------------------------------------------------------------

// The field names and every record as CSV (RFC 4180: comma-separated, CR LF after each
// record, a field holding a comma, a double quote or a line break in double quotes with its
// quotes doubled), UTF-8 without a byte-order mark. False when writing failed or was cancelled.
bool writeCsv(const SqlReply &reply, QIODevice &out, const CancelToken &cancel = {},
              const SqlReply::Progress &progress = {});

// Grid cells as tab-separated text: one line per row, the cells of `columns` in their order,
// CR LF after each; with `header` the columns' field names first. A cell holding a tab, a
// line break or a double quote is quoted the CSV way (as spreadsheets read it). Empty when
// cancelled.
QString tabSeparated(const SqlReply &reply, const QList<int> &rows, const QList<int> &columns, bool header,
                     const CancelToken &cancel = {}, const SqlReply::Progress &progress = {});

// A rectangle of selected cells, in the reply's rows (1: the first header line) and the grid's
// columns, both ends included.
struct CellBlock
{
    int top = 0;
    int bottom = -1;
    int left = 0;
    int right = -1;
};
// The rows and the columns a selection of blocks covers, each in order and once.
struct SelectedLines
{
    QList<int> rows;
    QList<int> columns;
};
SelectedLines selectedLines(const QList<CellBlock> &blocks);

} // namespace kivo::sql
