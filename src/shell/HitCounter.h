#pragma once

#include "src/session/BackgroundTasks.h"

#include <QObject>
#include <QString>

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

// getHits: every refresh sends one counters request off the user-interface thread; `hitsReady`
// is delivered on the thread the counter lives in (the user-interface thread), so receivers may
// touch widgets. One request runs at a time and one waits: refreshes asked for meanwhile fold
// into the waiting one, and only the newest refresh's counts are shown.
class HitCounter final : public QObject
{
    Q_OBJECT

public:
    explicit HitCounter(Session &session, QObject *parent = nullptr);

    void getHits();
    // Drops the waiting refresh and cancels the running one (the window closes).
    void cancel();
    // Blocks until every refresh has finished and its counts have been delivered (tests).
    void waitForDone();

signals:
    void hitsReady(const kivo::HitCounts &counts);

private:
    Session &m_session;
    BackgroundTasks m_tasks;
};

} // namespace kivo
