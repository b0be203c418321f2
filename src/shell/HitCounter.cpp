#include "src/shell/HitCounter.h"

#include "src/format/Sections.h"
#include "src/session/Session.h"

namespace kivo {

namespace {
QString counter(const QStringList &lines, const QString &name)
{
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
{
    qRegisterMetaType<kivo::HitCounts>();
    connect(this, &HitCounter::workerFinished, this, &HitCounter::hitsReady, Qt::QueuedConnection);
}

HitCounter::~HitCounter()
{
    m_pool.waitForDone();
}

void HitCounter::getHits()
{
    // The worker gets copies: the user may sign out while it waits for the gateway.
    const gateway::Endpoint endpoint = m_session.gatewayEndpoint();
    gateway::Transport &transport = m_session.transport();
    m_pool.start([this, endpoint, &transport] {
        emit workerFinished(parseHits(gateway::getInfoHitsTotal(transport, endpoint).text));
    });
}

void HitCounter::waitForDone()
{
    m_pool.waitForDone();
}

} // namespace kivo
