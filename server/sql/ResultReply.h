#pragma once

#include "server/core/HttpMessage.h"
#include "server/sql/OdbcConnection.h"

#include <QByteArray>
#include <QChar>
#include <QString>

namespace kivo::server {

// Where a result is cut, and how it travels.
struct ResultLimits
{
    qint64 rowLimit = 1000000;
    qsizetype replyByteLimit = 512LL * 1024 * 1024;
    qsizetype cellByteLimit = 64 * 1024; // of UTF-8, cut at a character
    // A reply up to this size is held until the statement is done, so that its first line can
    // give the exact record count; a longer one is sent as it is fetched.
    qsizetype holdBytes = 1024 * 1024;
    qsizetype pieceBytes = 256 * 1024; // what is handed to the peer at a time
};

// The reply to a statement that returned a result set, written as its records are fetched:
//
//   Success : 5 record(s)                      the status (see below)
//   [RESULT]
//   five header lines, then one line per record
//   [END-RESULT]
//   [RESULT-CUT]                               only when the result is not complete:
//   ROWS~1000000~                              one line per reason, KIND~LIMIT~
//   [END-RESULT-CUT]
//
// A reply that outgrows holdBytes starts with "Success : at least N record(s), the count
// follows the result" and ends with the status line after everything else. A failure after
// records went out closes the section, adds "ERROR~<records sent>~" to the cut section and
// ends with the "Error : " line.
class ResultReply final
{
public:
    ResultReply(ReplyStream &out, QChar separator, const ResultLimits &limits);

    void header(const QList<SqlColumn> &columns);
    // False: fetch no more (a limit is reached or nobody reads the reply any more).
    bool record(const QList<QByteArrayView> &values);
    // Writes what is left: the end of the result and the status, or the failure.
    void finish(const SqlExecution &run);

    qint64 records() const { return m_records; }
    bool streaming() const { return m_streaming; }

private:
    bool send(QByteArray bytes);
    QByteArray takePending();
    QString status(const SqlExecution &run) const;
    QByteArray cutSection(const SqlExecution &run, bool failed) const;

    ReplyStream &m_out;
    const QChar m_separator;
    const QByteArray m_separatorUtf8;
    const ResultLimits m_limits;
    QByteArray m_pending;  // UTF-8, not yet handed on
    qsizetype m_bytes = 0; // of the result section so far
    qint64 m_records = 0;
    bool m_streaming = false;
    bool m_peerGone = false;
    bool m_cutByRows = false;
    bool m_cutBySize = false;
};

} // namespace kivo::server
