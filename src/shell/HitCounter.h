#pragma once

#include "src/gateway/WebServicesQOR.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

namespace kivo {

class Session;

struct HitCounts
{
    QString sap = QStringLiteral("0");
    QString sql = QStringLiteral("0");
    QString ftp = QStringLiteral("0");
};
// The "SAP-TOTAL", "SQL-TOTAL" and "FTP-TOTAL" sections of a counters reply; "0" for a
// missing or empty one.
HitCounts parseHits(const QString &reply);

// getHits: every refresh sends one counters request on a worker; `hitsReady` is delivered
// to the thread the counter lives in (the user-interface thread), so receivers may touch
// widgets. Several refreshes may run at once; the last to finish wins.
class HitCounter final : public QObject
{
    Q_OBJECT

public:
    explicit HitCounter(Session &session, QObject *parent = nullptr);
    ~HitCounter() override;

    void getHits();
    // Blocks until every running refresh has finished (tests, shutdown).
    void waitForDone();

signals:
    void hitsReady(const kivo::HitCounts &counts);
    // Emitted on the worker; connected inside to reach hitsReady on our thread.
    void workerFinished(const kivo::HitCounts &counts);

private:
    Session &m_session;
    QThreadPool m_pool;
};

} // namespace kivo
