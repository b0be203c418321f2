/*
 * Parses one gateway reply body without copying its records. SqlReply::read walks the bytes once
 * with LineWalker and records the start offset of each line inside the [RESULT]…[END-RESULT]
 * section; it then reads the RESULT-CUT lines and the status that follow. Later calls cut lines
 * and fields out of the kept bytes on demand through lineBytes, decoding UTF-8 only for what is
 * asked. describeCuts turns the parsed cut lines into the sentences shown to the user. The offsets
 * in m_lineStarts only match because m_bytes is left as read stored it.
 */
#include "src/sql/SqlResult.h"

#include "src/format/Sections.h"
#include "src/format/StrictSplit.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace kivo::sql {

namespace {

const QByteArray resultOpening = "[RESULT]";
const QByteArray resultClosing = "[END-RESULT]";
// The prefix of a long reply's first line; such a reply carries its status after the cut section.
const QString atLeast = QStringLiteral("Success : at least ");

// Walks the lines of a byte text: start offset and the line without its line end (LF, CR LF).
class LineWalker
{
public:
    // Holds a reference to the array, so a walker must not outlive the bytes it walks.
    explicit LineWalker(const QByteArray &bytes, qint64 from = 0)
        : m_bytes(bytes)
        , m_next(from)
    {
    }
    // Finds the next LF with memchr; the line's view drops that LF and one CR before it, and a
    // last line without LF ends at the array's end. A body ending in LF yields no empty final
    // line.
    bool next()
    {
        if (m_next >= m_bytes.size())
            return false;
        m_start = m_next;
        const char *begin = m_bytes.constData() + m_start;
        const void *lf = std::memchr(begin, '\n', size_t(m_bytes.size() - m_start));
        const qint64 end = lf ? static_cast<const char *>(lf) - m_bytes.constData() : m_bytes.size();
        m_next = lf ? end + 1 : end;
        qint64 textEnd = end;
        if (textEnd > m_start && m_bytes.at(textEnd - 1) == '\r')
            --textEnd;
        m_line = QByteArrayView(begin, textEnd - m_start);
        return true;
    }
    qint64 start() const { return m_start; }
    qint64 nextStart() const { return m_next; }
    QByteArrayView line() const { return m_line; }

private:
    const QByteArray &m_bytes;
    qint64 m_next = 0;
    qint64 m_start = 0;
    QByteArrayView m_line;
};

// Reads "ROWS~1000~" as Rows with limit 1000. An unknown first part stays Other, with the line
// kept for the message; a missing or non-numeric limit gives 0.
ResultCut readCut(const QString &line)
{
    static const std::pair<QString, ResultCut::Kind> kinds[] = {
        {QStringLiteral("ROWS"), ResultCut::Kind::Rows},
        {QStringLiteral("BYTES"), ResultCut::Kind::Bytes},
        {QStringLiteral("CELLS"), ResultCut::Kind::Cells},
        {QStringLiteral("ERROR"), ResultCut::Kind::Error},
    };
    const QStringList parts = line.split(u'~');
    ResultCut cut;
    cut.line = line;
    for (const auto &[name, kind] : kinds)
        if (parts.first() == name)
            cut.kind = kind;
    if (parts.size() > 1)
        cut.limit = parts.at(1).toLongLong();
    return cut;
}

QString text(QByteArrayView bytes)
{
    return QString::fromUtf8(bytes);
}

} // namespace

// An empty list gives an empty string, which the screen uses to hide its cut note.
QString describeCuts(const QList<ResultCut> &cuts)
{
    QStringList sentences;
    for (const ResultCut &cut : cuts) {
        switch (cut.kind) {
        case ResultCut::Kind::Rows:
            sentences << QStringLiteral("Partial result: the gateway stops at %1 records.").arg(cut.limit);
            break;
        case ResultCut::Kind::Bytes:
            sentences << QStringLiteral("Partial result: the gateway's reply may not grow beyond %1 bytes.")
                             .arg(cut.limit);
            break;
        case ResultCut::Kind::Cells:
            sentences << QStringLiteral("Values longer than %1 bytes were cut.").arg(cut.limit);
            break;
        case ResultCut::Kind::Error:
            sentences
                << QStringLiteral("Partial result: the statement failed after %1 records.").arg(cut.limit);
            break;
        case ResultCut::Kind::Other:
            sentences << QStringLiteral("Partial result (%1).").arg(cut.line);
            break;
        }
    }
    return sentences.join(u' ');
}

SqlReply SqlReply::read(QByteArray body, const QString &separator, const CancelToken &cancel,
                        const Progress &progress)
{
    SqlReply reply;
    // Leading control characters are no part of the reply (as every gateway reply is read).
    qsizetype lead = 0;
    // Bytes up to 32 include space, tab, CR and LF.
    while (lead < body.size() && uchar(body.at(lead)) <= 32)
        ++lead;
    if (lead > 0)
        body.remove(0, lead);
    reply.m_bytes = std::move(body);
    // Only the separator's first character is used; its UTF-8 bytes are kept for the byte search
    // in fields() and field().
    reply.m_separator = separator.isEmpty() ? QChar() : separator.at(0);
    reply.m_separatorBytes = separator.isEmpty() ? QByteArray() : QString(separator.at(0)).toUtf8();
    const QByteArray &bytes = reply.m_bytes;
    const qint64 total = bytes.size();
    // Progress is in per mille of the bytes: half way through reports 500 of 1000. max(total, 1)
    // keeps an empty body from dividing by zero.
    const auto report = [&](qint64 at) {
        if (progress)
            progress(int(at * 1000 / std::max<qint64>(total, 1)), 1000);
    };

    LineWalker walker(bytes);
    bool opened = false;
    bool closed = false;
    qint64 tail = total;
    int lines = 0;
    while (walker.next()) {
        const QByteArrayView line = walker.line();
        if (lines++ == 0)
            reply.m_firstLine = text(line);
        // A closing tag ends the section, also one before the opening (then it is empty).
        if (line.contains('[') && line.contains(resultClosing)) {
            if (opened)
                reply.m_lineStarts << walker.start();
            closed = true;
            tail = walker.nextStart();
            break;
        }
        if (opened) {
            reply.m_lineStarts << walker.start();
            // Every 65536 offsets the token is checked and progress reported; a cancel returns the
            // reply as built so far.
            if ((reply.m_lineStarts.size() & 0xFFFF) == 0) {
                if (cancel.isCancelled())
                    return reply;
                report(walker.start());
            }
        } else if (line.contains(resultOpening)) {
            opened = true;
        }
    }
    if (opened && !closed)
        reply.m_lineStarts << total; // a missing closing line: the section runs to the end
    // A lone end offset holds no line, so the list is left empty.
    if (reply.m_lineStarts.size() == 1)
        reply.m_lineStarts.clear();

    // After the result: the cut section, then (for a long reply) the status.
    QStringList after;
    LineWalker rest(bytes, tail);
    // Lines after the result are read only when a closing tag was found.
    while (closed && rest.next())
        after << text(rest.line());
    for (const QString &line : format::splitLines(format::readSection(QStringLiteral("RESULT-CUT"), after)))
        if (!line.isEmpty())
            reply.m_cuts << readCut(line);
    reply.m_status = reply.m_firstLine;
    // For a long reply the status is every line after [END-RESULT-CUT]; if that line is missing,
    // indexOf gives -1 and mid(0) takes all lines after the result.
    if (reply.m_firstLine.startsWith(atLeast)) {
        const qsizetype cutEnd = after.indexOf(QStringLiteral("[END-RESULT-CUT]"));
        reply.m_status = after.mid(cutEnd + 1).join(QStringLiteral("\r\n")).trimmed();
    }

    // A size line "10;20;" has 3 fields, so the grid has 3 columns. Without a size line, the
    // widest line sets the count: "a;b;c;" (4 fields) gives 5.
    if (reply.lineCount() > 4) {
        reply.m_columns = int(reply.fields(4).size());
    }
    if (reply.m_columns == 0) {
        for (int i = 0; i < reply.lineCount(); ++i)
            reply.m_columns = std::max(reply.m_columns, int(reply.fields(i).size()) + 1);
    }
    report(total);
    return reply;
}

QByteArrayView SqlReply::lineBytes(int line) const
{
    // Out-of-range lines give an empty view; m_lineStarts holds one more entry than there are
    // lines, so line + 1 is always a valid index.
    if (line < 0 || line >= lineCount())
        return {};
    const qint64 start = m_lineStarts.at(line);
    qint64 end = m_lineStarts.at(line + 1);
    // The next line's start still lies after this line's LF or CR LF, so both are stripped.
    while (end > start && (m_bytes.at(end - 1) == '\n' || m_bytes.at(end - 1) == '\r'))
        --end;
    return QByteArrayView(m_bytes.constData() + start, end - start);
}

QString SqlReply::lineText(int line) const
{
    return text(lineBytes(line));
}

QStringList SqlReply::fields(int line) const
{
    const QByteArrayView bytes = lineBytes(line);
    // An empty line gives no fields at all, not one empty field.
    if (bytes.isEmpty())
        return {};
    if (m_separatorBytes.isEmpty())
        return {text(bytes)};
    // A line with any double quote goes through splitStrict; the byte split below is used only for
    // lines without quotes.
    if (bytes.contains('"'))
        return format::splitStrict(text(bytes), m_separator);
    QStringList out;
    qsizetype from = 0;
    // Splits "a;b;" into "a", "b" and "", cutting at each separator occurrence in the bytes before
    // decoding.
    for (;;) {
        const qsizetype at = bytes.indexOf(m_separatorBytes, from);
        if (at < 0) {
            out << text(bytes.sliced(from));
            return out;
        }
        out << text(bytes.sliced(from, at - from));
        from = at + m_separatorBytes.size();
    }
}

QString SqlReply::field(int line, int field) const
{
    const QByteArrayView bytes = lineBytes(line);
    // A negative index or an empty line gives an empty string.
    if (field < 0 || bytes.isEmpty())
        return {};
    if (m_separatorBytes.isEmpty())
        return field == 0 ? text(bytes) : QString();
    if (bytes.contains('"'))
        return format::splitStrict(text(bytes), m_separator).value(field);
    qsizetype from = 0;
    // Skips field separators one by one; a line with fewer fields gives an empty string.
    for (int f = 0; f < field; ++f) {
        const qsizetype at = bytes.indexOf(m_separatorBytes, from);
        if (at < 0)
            return {};
        from = at + m_separatorBytes.size();
    }
    const qsizetype at = bytes.indexOf(m_separatorBytes, from);
    return text(at < 0 ? bytes.sliced(from) : bytes.sliced(from, at - from));
}

QString SqlReply::outputText(qsizetype maxBytes) const
{
    if (m_bytes.size() <= maxBytes)
        return text(m_bytes).trimmed();
    // The head ends and the tail starts at a line, so no character is cut in two.
    const qsizetype headEnd = std::max<qsizetype>(m_bytes.lastIndexOf('\n', maxBytes / 2), 0);
    qsizetype tailStart = m_bytes.indexOf('\n', m_bytes.size() - maxBytes / 2);
    tailStart = tailStart < 0 ? m_bytes.size() : tailStart + 1;
    // The tail starts no earlier than the end of the result section (the closing tag's line), so
    // it shows the status and cut section rather than records.
    if (m_lineStarts.size() > 1)
        tailStart = std::max<qsizetype>(tailStart, m_lineStarts.last());
    // The count of bytes between the head and the tail, which the marker line reports.
    const qsizetype left = tailStart - headEnd;
    return text(QByteArrayView(m_bytes).first(headEnd)) +
           QStringLiteral("\r\n… %1 bytes of the reply are not shown here; the grid holds every record …\r\n")
               .arg(left) +
           text(QByteArrayView(m_bytes).sliced(tailStart)).trimmed();
}

} // namespace kivo::sql
