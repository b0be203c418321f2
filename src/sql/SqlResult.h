#pragma once

#include "src/util/CancelToken.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kivo::sql {

// Why the gateway handed over less than the whole result: one line "KIND~LIMIT~" of the
// "RESULT-CUT" section that follows the result.
struct ResultCut
{
    enum class Kind { Rows, Bytes, Cells, Error, Other };
    Kind kind = Kind::Other;
    qint64 limit = 0;
    QString line; // as sent

    bool operator==(const ResultCut &) const = default;
};

// What the user is told about a cut result, one sentence per reason.
QString describeCuts(const QList<ResultCut> &cuts);

// One sql_exe reply, taken apart without copying its records: the reply's bytes (UTF-8) stay
// as they came and the lines of its "RESULT" section are found by offset, so a result of a
// million records costs little more than its own text. The section's line 0 holds the field
// names, lines 1-4 the key flags, display texts, data types and sizes, every further line one
// record; each line's fields are closed by the separator. Cells are cut out when asked for.
class SqlReply
{
public:
    using Progress = std::function<void(int position, int maximum)>;

    SqlReply() = default;
    // Reads `body` as the gateway sent it. Fields are split at the separator's first character
    // (the strict way: a field that begins with a double quote is quoted); an empty separator
    // leaves each line one field. Reading stops early, with what was found so far, once
    // `cancel` is set.
    static SqlReply read(QByteArray body, const QString &separator, const CancelToken &cancel = {},
                         const Progress &progress = {});

    const QByteArray &bytes() const { return m_bytes; }
    // The reply's first line, as the log shows it.
    QString firstLine() const { return m_firstLine; }
    // The outcome: the first line, or for a long reply (first line "Success : at least …") the
    // lines after the result and its cut section; an error may take several lines.
    QString status() const { return m_status; }
    bool isError() const { return m_status.startsWith(QStringLiteral("Error")); }
    const QList<ResultCut> &cuts() const { return m_cuts; }

    // Lines of the result section (header lines included) and the records among them.
    int lineCount() const { return int(m_lineStarts.size()) - (m_lineStarts.isEmpty() ? 0 : 1); }
    int recordCount() const { return std::max(lineCount() - 5, 0); }
    // The fields of one section line: "a;b;" gives "a", "b" and the empty field after the
    // closing separator.
    QStringList fields(int line) const;
    QString field(int line, int field) const;
    // One line's text without its line end.
    QString lineText(int line) const;
    // Fields of the size line; their count (the empty one after the closing separator
    // included) is the grid's column count, the leading column included.
    QStringList sizeFields() const { return lineCount() > 4 ? fields(4) : QStringList(); }
    // The grid's column count: the size line's field count, or without a size line one more
    // than the widest line's.
    int columnCount() const { return m_columns; }

    // The reply as the raw output shows it: whole up to `maxBytes`, otherwise its head and
    // its tail (the status and cut section) with a line in between that says what is left out.
    QString outputText(qsizetype maxBytes) const;

    QChar separator() const { return m_separator; }

private:
    QByteArrayView lineBytes(int line) const;

    QByteArray m_bytes;
    QList<qint64> m_lineStarts; // one per section line, then where the section ends
    QString m_firstLine;
    QString m_status;
    QList<ResultCut> m_cuts;
    QChar m_separator;
    QByteArray m_separatorBytes;
    int m_columns = 0;
};

} // namespace kivo::sql
