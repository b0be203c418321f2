/*
 * Fetches the three hit counters off the user-interface thread and emits them. getHits copies the
 * gateway endpoint on the calling thread, then runs the request and the parse on a worker through
 * BackgroundTasks. It emits hitsReady from the done callback.
 */
#include "src/shell/HitCounter.h"

#include "src/format/Sections.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/session/Session.h"

namespace kivo {

namespace {
QString counter(const QStringList &lines, const QString &name)
{
    // Surrounding white space is dropped, so "  12\r\n" gives "12". A missing or blank section
    // gives "0".
    const QString text = format::readSection(name, lines).trimmed();
    return text.isEmpty() ? QStringLiteral("0") : text;
}
} // namespace

HitCounts parseHits(const QString &reply)
{
    const QStringList lines = format::splitLines(reply);
    return {counter(lines, QStringLiteral("SAP-TOTAL")), counter(lines, QStringLiteral("SQL-TOTAL")),
            counter(lines, QStringLiteral("FTP-TOTAL"))};
}

HitCounter::HitCounter(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_tasks(session.tasks(), this)
{
    // Registers the type so HitCounts can travel through queued signal connections.
    qRegisterMetaType<kivo::HitCounts>();
}

void HitCounter::getHits()
{
    // The endpoint is copied before the task starts, so the worker never reads the session.
    const gateway::Endpoint endpoint = m_session.gatewayEndpoint();
    m_tasks.runGateway(
        m_session.transport(), QStringLiteral("hits"),
        [endpoint](gateway::Transport &transport) {
            // Only the reply text is parsed. An empty text gives "0" for all three counters.
            return parseHits(gateway::getInfoHitsTotal(transport, endpoint).text);
        },
        [this](const HitCounts &counts) { emit hitsReady(counts); });
}

void HitCounter::cancel()
{
    m_tasks.cancelAll();
}

void HitCounter::waitForDone()
{
    m_tasks.waitForDone();
}

} // namespace kivo
