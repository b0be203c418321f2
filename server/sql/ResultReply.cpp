/*
 * Builds the text reply for a statement with a result set while the driver fetches it. header()
 * puts the [RESULT] line and the five header lines into m_pending, each record() appends one line
 * and checks the row and byte limits, and finish() writes the closing part. Until m_pending
 * outgrows holdBytes everything is held, so the status line can lead with the exact count. After
 * that the reply goes out in pieces and the status moves to the end. Calls are expected in the
 * order header, record as often as needed, then finish.
 */
#include "server/sql/ResultReply.h"

#include "server/core/Framing.h"
#include "server/sql/ResultText.h"

#include <utility>

namespace kivo::server {

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

QByteArray line(const QString &text)
{
    return text.toUtf8() + kCrLf;
}

} // namespace

ResultReply::ResultReply(ReplyStream &out, QChar separator, const ResultLimits &limits)
    : m_out(out)
    , m_separator(separator)
    , m_separatorUtf8(QString(separator).toUtf8())
    , m_limits(limits)
{
}

void ResultReply::header(const QList<SqlColumn> &columns)
{
    m_pending += line(QStringLiteral("[RESULT]"));
    for (const QString &text : resultHeader(columns, m_separator))
        m_pending += line(text);
    // The byte limit counts the [RESULT] and header lines too, so records get replyByteLimit minus
    // this.
    m_bytes = m_pending.size();
}

bool ResultReply::record(const QList<QByteArrayView> &values)
{
    // Checked before the record is built: with rowLimit 2, the third call finds m_records at 2,
    // flags the cut and stops the fetch. A result of exactly two records never reaches a third
    // call, so it is not flagged.
    if (m_records >= m_limits.rowLimit) {
        m_cutByRows = true;
        return false;
    }
    const qsizetype start = m_pending.size();
    for (const QByteArrayView value : values)
        appendResultField(m_pending, value, m_separatorUtf8);
    m_pending += kCrLf;
    const qsizetype length = m_pending.size() - start;
    // The record is built first and removed again if it does not fit: with 100 bytes so far, a
    // limit of 120 and a 30-byte record, 130 exceeds 120, so the record is dropped and fetching
    // stops.
    if (m_bytes + length > m_limits.replyByteLimit) {
        m_pending.truncate(start);
        m_cutBySize = true;
        return false;
    }
    m_bytes += length;
    ++m_records;
    // The provisional status must go out before any held bytes, which still begin with the
    // [RESULT] line; from here on the exact count can only come last.
    if (!m_streaming && m_pending.size() > m_limits.holdBytes) {
        m_streaming = true;
        const QString first = QStringLiteral("Success : at least %1 record(s), the count follows the result");
        if (!send(line(first.arg(m_records))))
            return false;
    }
    if (m_streaming && m_pending.size() >= m_limits.pieceBytes)
        return send(takePending());
    return true;
}

void ResultReply::finish(const SqlExecution &run)
{
    if (m_peerGone)
        return;
    const bool failed = !run.error.isEmpty();
    if (!m_streaming) {
        // Nothing went out yet: a failure is the whole answer, as for any other statement.
        if (failed) {
            send(line(errorText(run.error)));
            return;
        }
        // The status is built only now, so its count and cut notes are final.
        QByteArray reply = line(status(run));
        reply += m_pending;
        reply += line(QStringLiteral("[END-RESULT]"));
        reply += cutSection(run, false);
        m_pending.clear();
        send(std::move(reply));
        return;
    }
    // When streaming, the section is closed first and the status or error comes last; on failure
    // the cut section also carries ERROR with the number of records sent.
    m_pending += line(QStringLiteral("[END-RESULT]"));
    m_pending += cutSection(run, failed);
    m_pending += line(failed ? errorText(run.error) : status(run));
    send(std::exchange(m_pending, QByteArray()));
}

QByteArray ResultReply::takePending()
{
    // Swapping leaves m_pending empty; reserving a piece plus room for one record lets the next
    // piece grow without repeated reallocation.
    QByteArray piece = std::exchange(m_pending, QByteArray());
    m_pending.reserve(m_limits.pieceBytes + 64 * 1024); // a piece and the record that ends it
    return piece;
}

bool ResultReply::send(QByteArray bytes)
{
    // Once a write fails, m_peerGone stays set, so later calls write nothing and report false,
    // which stops the fetch through record().
    if (!m_peerGone && !m_out.write(std::move(bytes)))
        m_peerGone = true;
    return !m_peerGone;
}

QString ResultReply::status(const SqlExecution &run) const
{
    QString text = QStringLiteral("Success : %1 record(s)").arg(m_records);
    if (m_cutByRows)
        text += QStringLiteral(", cut at the gateway's limit of %1 records").arg(m_limits.rowLimit);
    if (m_cutBySize)
        text += QStringLiteral(", cut at the gateway's reply size limit of %1 bytes")
                    .arg(m_limits.replyByteLimit);
    if (run.cellsCut)
        text += QStringLiteral(", values longer than %1 bytes cut").arg(m_limits.cellByteLimit);
    return text;
}

QByteArray ResultReply::cutSection(const SqlExecution &run, bool failed) const
{
    // Reasons keep the fixed order ROWS, BYTES, CELLS, ERROR; each gives its limit, except ERROR,
    // which gives the records counted so far.
    QStringList reasons;
    if (m_cutByRows)
        reasons << QStringLiteral("ROWS~%1~").arg(m_limits.rowLimit);
    if (m_cutBySize)
        reasons << QStringLiteral("BYTES~%1~").arg(m_limits.replyByteLimit);
    if (run.cellsCut)
        reasons << QStringLiteral("CELLS~%1~").arg(m_limits.cellByteLimit);
    if (failed)
        reasons << QStringLiteral("ERROR~%1~").arg(m_records);
    if (reasons.isEmpty())
        return {};
    QByteArray section = line(QStringLiteral("[RESULT-CUT]"));
    for (const QString &reason : std::as_const(reasons))
        section += line(reason);
    return section + line(QStringLiteral("[END-RESULT-CUT]"));
}

} // namespace kivo::server
