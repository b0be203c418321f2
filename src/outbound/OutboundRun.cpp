/*
 * Carries out a stored outbound definition. It first checks each mapping line against the
 * definition's extract and load step lists, then runs every mapped extract step once to collect
 * rows. Each mapped load step then gets the rows of all extract steps mapped to it. A Runner
 * serves one run. fetch reads stored connections and sources from the target location, and
 * tokenFor caches one SAP logon token per connection name. extract and load return an error text
 * that is empty on success. run sums the rows read and written and the errors in one RunSummary,
 * reporting a line per step. resultRows reads an ABAP run reply only after extractFailure has
 * found none.
 */
#include "src/outbound/OutboundRun.h"

#include "src/format/Sections.h"
#include "src/format/StrictSplit.h"
#include "src/gateway/UtilitiesQOR_Client.h"
#include "src/repository/AbapSourceDocument.h"
#include "src/repository/SapConnectionDocument.h"
#include "src/repository/SqlConnectionDocument.h"
#include "src/repository/SqlSourceDocument.h"

#include <QHash>
#include <QRegularExpression>

namespace kivo::outbound {

namespace {

using repository::DocumentKindId;

// What fetching a stored object gave: its text, or why there is none.
struct Fetched
{
    QString text;
    // Exactly one of text and error is non-empty, so callers test error alone.
    QString error;
};

// Keeps references to the caller's transport, target and progress callback, so it must not outlive
// the runOutbound call that builds it.
class Runner
{
public:
    Runner(gateway::Transport &transport, const RunTarget &target,
           const std::function<void(const QString &)> &progress, const CancelToken &cancel)
        : m_t(transport)
        , m_target(target)
        , m_progress(progress)
        , m_cancel(cancel)
    {
    }

    // Counts accumulate in m_summary and tokens in m_tokens, so each Runner is meant for a single
    // run.
    RunSummary run(const repository::OutboundDefinition &d);

private:
    Fetched fetch(DocumentKindId kind, const QString &name) const;
    QString tokenFor(const QString &connection, QString &error);
    QString extract(const Step &step, QList<QStringList> &rows);
    QString load(const Step &step, const QList<const QList<QStringList> *> &sources, qint64 &written);
    void report(const QString &line) const
    {
        if (m_progress)
            m_progress(line);
    }

    gateway::Transport &m_t;
    const RunTarget &m_target;
    const std::function<void(const QString &)> &m_progress;
    CancelToken m_cancel;
    QHash<QString, QString> m_tokens; // per SAP connection, for the run
    RunSummary m_summary;
};

// Turns the zero-based index into a one-based position: index 1 of 3 gives "Extract 2/3 SAPDEV /
// ZEXTRACT".
QString stepTitle(const QString &kind, qsizetype index, qsizetype count, const Step &step)
{
    return QStringLiteral("%1 %2/%3 %4 / %5")
        .arg(kind)
        .arg(index + 1)
        .arg(count)
        .arg(step.connection, step.logic);
}

// Downloads the file built from the name and the kind's extension, from the kind's folder at the
// target location. A reply with no text counts as not found, so an empty stored file reads the
// same as a missing one.
Fetched Runner::fetch(DocumentKindId id, const QString &name) const
{
    const repository::DocumentKind &kind = repository::documentKind(id);
    if (name.isEmpty())
        return {{}, QStringLiteral("no %1 named").arg(kind.title)};
    const gateway::GatewayResult result =
        gateway::fileDownload(m_t, m_target.repository, m_target.location, kind.folder,
                              repository::repositoryFileName(name, kind.extension));
    if (result.status == gateway::ReplyStatus::TransportError)
        return {{}, QStringLiteral("no answer from the gateway: ") + result.error};
    if (result.text.isEmpty())
        return {{}, QStringLiteral("%1 \"%2\" not found (%3)").arg(kind.title, name, m_target.location)};
    return {result.text, {}};
}

// Checks the run's cache first, so several extract steps on one connection log on once. On a miss
// it reads the stored connection and logs on. Only a non-empty token is cached, so a failed logon
// is tried again by the next step naming that connection. Failures return an empty token with the
// reason in `error`.
QString Runner::tokenFor(const QString &connection, QString &error)
{
    if (const auto known = m_tokens.constFind(connection); known != m_tokens.cend())
        return *known;
    const Fetched fetched = fetch(DocumentKindId::SapConnection, connection);
    if (!fetched.error.isEmpty()) {
        error = fetched.error;
        return {};
    }
    const auto loaded = repository::SapConnectionDocument::loadData(fetched.text, true);
    if (loaded.damaged() || !loaded.content) {
        error = QStringLiteral("SAP connection \"%1\" cannot be read").arg(connection);
        return {};
    }
    const repository::SapConnection &c = *loaded.content;
    const gateway::SapTokenReply reply = gateway::readSapTokenReply(gateway::sapLogon(
        m_t, m_target.sap,
        {c.applicationServer, c.systemNumber, c.systemId, c.router, c.client, c.user, c.password}));
    if (reply.token.isEmpty()) {
        error = QStringLiteral("no SAP token for \"%1\": %2")
                    .arg(connection, reply.message.isEmpty() ? QStringLiteral("no answer") : reply.message);
        return {};
    }
    m_tokens.insert(connection, reply.token);
    return reply.token;
}

// Needs a token, then a non-blank ABAP source, which it sends with the "RUN" command and
// target.core. `rows` is set only when the reply carries no failure; otherwise it returns the
// first error met.
QString Runner::extract(const Step &step, QList<QStringList> &rows)
{
    QString error;
    const QString token = tokenFor(step.connection, error);
    if (token.isEmpty())
        return error;
    const Fetched fetched = fetch(DocumentKindId::SapSource, step.logic);
    if (!fetched.error.isEmpty())
        return fetched.error;
    const auto loaded = repository::AbapSourceDocument::loadData(fetched.text, {m_target.location, false});
    if (loaded.damaged() || !loaded.content || loaded.content->source.trimmed().isEmpty())
        return QStringLiteral("ABAP source \"%1\" cannot be read or is empty").arg(step.logic);
    const gateway::GatewayResult result = gateway::sapAbapExe(
        m_t, m_target.sap, token, m_target.core, QStringLiteral("RUN"), {}, {}, {}, loaded.content->source);
    if (result.status == gateway::ReplyStatus::TransportError)
        return QStringLiteral("no answer from the gateway: ") + result.error;
    // A failing program answers with text, not a transport error, so the reply must be checked
    // before its rows are taken.
    if (const QString failure = extractFailure(result.text); !failure.isEmpty())
        return failure;
    rows = resultRows(result.text);
    return {};
}

// Reads the connection string and statement, then sends each feed's rows in chunks, one gateway
// request per chunk. `written` grows after each acknowledged chunk, so after an error it still
// holds the rows of the chunks sent before.
QString Runner::load(const Step &step, const QList<const QList<QStringList> *> &sources, qint64 &written)
{
    const Fetched connectionText = fetch(DocumentKindId::SqlConnection, step.connection);
    if (!connectionText.error.isEmpty())
        return connectionText.error;
    const auto connection = repository::SqlConnectionDocument::loadData(connectionText.text, true);
    const QString connectionString = connection.content.value_or(QString()).trimmed();
    if (connection.damaged() || connectionString.isEmpty())
        return QStringLiteral("SQL connection \"%1\" cannot be read or is empty").arg(step.connection);
    const Fetched source = fetch(DocumentKindId::SqlSource, step.logic);
    if (!source.error.isEmpty())
        return source.error;
    const auto loaded = repository::SqlSourceDocument::loadData(source.text, false);
    const QString statement = loaded.content ? loaded.content->statement.trimmed() : QString();
    if (loaded.damaged() || statement.isEmpty())
        return QStringLiteral("SQL source \"%1\" cannot be read or holds no statement").arg(step.logic);

    // Each chunk's reply must start with this line; "Success : 2000 row(s) affected" adds 2000 to
    // `written`. Any other reply ends the load with its first line as the error.
    static const QRegularExpression affected(QStringLiteral("^Success : (\\d+) row\\(s\\) affected"));
    // A zero or negative setting falls back to one row per request. With 2000 and a feed of 4500
    // rows, chunks start at 0, 2000 and 4000, the last holding 500.
    const qsizetype chunk = qMax(1, m_target.rowsPerRequest);
    for (const QList<QStringList> *rows : sources) {
        for (qsizetype from = 0; from < rows->size(); from += chunk) {
            // Checked before each request, so a chunk already sent completes and is counted.
            if (m_cancel.isCancelled())
                return QStringLiteral("cancelled");
            const gateway::GatewayResult result =
                gateway::sqlExeRows(m_t, m_target.sql, connectionString, statement, rows->mid(from, chunk));
            if (result.status == gateway::ReplyStatus::TransportError)
                return QStringLiteral("no answer from the gateway: ") + result.error;
            const QRegularExpressionMatch m = affected.match(result.text);
            if (!m.hasMatch())
                return result.text.isEmpty() ? QStringLiteral("no answer from the gateway")
                                             : format::splitLines(result.text).value(0);
            written += m.captured(1).toLongLong();
        }
    }
    return {};
}

RunSummary Runner::run(const repository::OutboundDefinition &d)
{
    QList<Mapping> mappings;
    // Blank mapping lines are skipped silently. A mapping whose steps don't match a listed step
    // line exactly, on both connection and logic, is reported, counted and left out.
    for (qsizetype i = 0; i < d.mapping.size(); ++i) {
        const Mapping m = readMapping(d.mapping.at(i));
        if (m.source.isEmpty() && m.target.isEmpty())
            continue;
        QString problem;
        const auto listed = [](const QStringList &lines, const Step &step) {
            return std::any_of(lines.cbegin(), lines.cend(),
                               [&](const QString &l) { return readStep(l) == step; });
        };
        if (!listed(d.source, m.source))
            problem = QStringLiteral("its extract step %1 / %2 is not in this definition")
                          .arg(m.source.connection, m.source.logic);
        else if (!listed(d.target, m.target))
            problem = QStringLiteral("its load step %1 / %2 is not in this definition")
                          .arg(m.target.connection, m.target.logic);
        if (!problem.isEmpty()) {
            ++m_summary.errors;
            report(QStringLiteral("Mapping %1: error: %2").arg(i + 1).arg(problem));
            continue;
        }
        mappings << m;
    }
    // Added only when the definition has steps, no usable mapping remains, and no mapping error
    // was counted; a definition with no steps at all ends with zero errors.
    if (mappings.isEmpty() && !(d.source.isEmpty() && d.target.isEmpty()) && m_summary.errors == 0) {
        ++m_summary.errors;
        report(QStringLiteral("error: no mapping leads from an extract step to a load step"));
    }

    // Extract: each mapped step once, however many load steps it feeds.
    QHash<qsizetype, QList<QStringList>> extracted;
    QList<Step> sources;
    for (const QString &line : d.source)
        sources << readStep(line);
    // Stops at cancellation. Rows are stored under each step's first index in `sources`, the same
    // indexOf the load loop uses to find them.
    for (qsizetype i = 0; i < sources.size() && !m_cancel.isCancelled(); ++i) {
        const Step &step = sources.at(i);
        const QString title = stepTitle(QStringLiteral("Extract"), i, sources.size(), step);
        if (sources.indexOf(step) != i)
            continue; // the same step listed twice runs once
        // An unmapped extract step is reported but not counted as an error.
        if (!std::any_of(mappings.cbegin(), mappings.cend(),
                         [&](const Mapping &m) { return m.source == step; })) {
            report(title + QStringLiteral(": not mapped to a load step, skipped"));
            continue;
        }
        QList<QStringList> rows;
        // A failed extract stores no rows, so load steps mapped to it get nothing from it.
        if (const QString error = extract(step, rows); !error.isEmpty()) {
            ++m_summary.errors;
            report(title + QStringLiteral(": error: ") + error);
            continue;
        }
        m_summary.rowsRead += rows.size();
        report(title + QStringLiteral(": %1 rows read").arg(rows.size()));
        extracted.insert(i, rows);
    }

    QList<Step> targets;
    for (const QString &line : d.target)
        targets << readStep(line);
    for (qsizetype j = 0; j < targets.size() && !m_cancel.isCancelled(); ++j) {
        const Step &step = targets.at(j);
        const QString title = stepTitle(QStringLiteral("Load"), j, targets.size(), step);
        if (targets.indexOf(step) != j)
            continue;
        QList<const QList<QStringList> *> feeds;
        bool mapped = false;
        for (const Mapping &m : std::as_const(mappings)) {
            if (m.target != step)
                continue;
            mapped = true;
            // A step that failed, or was never reached because of cancellation, has no entry and
            // adds no feed.
            const auto rows = extracted.constFind(sources.indexOf(m.source));
            if (rows != extracted.cend())
                feeds << &*rows;
        }
        if (!mapped) {
            report(title + QStringLiteral(": no extract step mapped to it, skipped"));
            continue;
        }
        // Every mapped extract failed; those failures were already counted, so no new error is
        // added here.
        if (feeds.isEmpty()) {
            report(title + QStringLiteral(": nothing extracted for it, skipped"));
            continue;
        }
        qint64 written = 0;
        const QString error = load(step, feeds, written);
        // Rows written before a failing chunk still count in the summary and are named in the
        // error line.
        m_summary.rowsWritten += written;
        if (!error.isEmpty()) {
            ++m_summary.errors;
            report(title + QStringLiteral(": error: ") + error +
                   (written > 0 ? QStringLiteral(" (%1 rows written before)").arg(written) : QString()));
            continue;
        }
        report(title + QStringLiteral(": %1 rows written").arg(written));
    }
    // Adds one error and one "cancelled" line at the end. When load itself stopped with
    // "cancelled", that step has already counted an error of its own.
    if (m_cancel.isCancelled()) {
        ++m_summary.errors;
        report(QStringLiteral("cancelled"));
    }
    return m_summary;
}

} // namespace

QString summaryLine(const RunSummary &s)
{
    return QStringLiteral("Rows read: %1, rows written: %2, errors: %3")
        .arg(s.rowsRead)
        .arg(s.rowsWritten)
        .arg(s.errors);
}

// Only the RESULT section is read. The line "4711~ Widget ~" splits into "4711", " Widget " and
// "", then loses the empty last field and is trimmed to ["4711", "Widget"]. A line of one field
// keeps it even when it is empty.
QList<QStringList> resultRows(const QString &reply)
{
    QList<QStringList> rows;
    const QStringList lines = format::splitLines(format::readSectionText(QStringLiteral("RESULT"), reply));
    rows.reserve(lines.size());
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        QStringList fields = format::splitStrict(line, u'~');
        if (fields.size() > 1 && fields.last().isEmpty())
            fields.removeLast();
        for (QString &field : fields)
            field = field.trimmed();
        rows << fields;
    }
    return rows;
}

// An empty reply fails. Otherwise the lines outside the [RESULT]…[END-RESULT] block, which must
// match exactly, are joined with spaces. A missing [RESULT], or "Error" or "Line =" in those
// lines, makes the joined text, trimmed to 500 characters, the failure. When [END-RESULT] is
// missing or comes first, the whole reply is searched.
QString extractFailure(const QString &reply)
{
    if (reply.isEmpty())
        return QStringLiteral("no answer from the gateway");
    const QStringList lines = format::splitLines(reply);
    const qsizetype open = lines.indexOf(QStringLiteral("[RESULT]"));
    const qsizetype close = lines.indexOf(QStringLiteral("[END-RESULT]"));
    // What the program wrote may say "Error" as data; only the gateway's own lines count.
    QStringList outside = lines;
    if (open >= 0 && close > open)
        outside = lines.mid(0, open) + lines.mid(close + 1);
    const QString rest = outside.join(QStringLiteral(" "));
    if (open < 0 || rest.contains(QStringLiteral("Error")) || rest.contains(QStringLiteral("Line =")))
        return rest.trimmed().left(500);
    return {};
}

RunSummary runOutbound(gateway::Transport &transport, const RunTarget &target,
                       const repository::OutboundDefinition &definition,
                       const std::function<void(const QString &line)> &progress, const CancelToken &cancel)
{
    // A fresh Runner per call, so no token or count carries over from an earlier run.
    return Runner(transport, target, progress, cancel).run(definition);
}

} // namespace kivo::outbound
