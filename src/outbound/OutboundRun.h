#pragma once

#include "src/gateway/Transport.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/outbound/OutboundLists.h"
#include "src/repository/OutboundDocument.h"
#include "src/util/CancelToken.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kivo::outbound {

// Where a run reads its objects and sends its work: the repository location that holds the
// definition's connections and sources, and the signed-in account on the three ports.
struct RunTarget
{
    gateway::Endpoint repository;
    gateway::Endpoint sap;
    gateway::Endpoint sql;
    QString location = QStringLiteral("private");
    QString core = QStringLiteral("ZQOR_CORE");
    // Rows sent to the gateway in one request (one transaction there).
    int rowsPerRequest = 2000;
};

struct RunSummary
{
    qint64 rowsRead = 0;
    qint64 rowsWritten = 0;
    int errors = 0;

    bool operator==(const RunSummary &) const = default;
};

// "Rows read: 120, rows written: 120, errors: 0"
QString summaryLine(const RunSummary &summary);

// The values of the rows an extract program writes: each non-empty "RESULT" line split at "~"
// (strict splitting; a field that holds "~" may be quoted), the empty field after a closing
// "~" dropped, blanks around each value trimmed (SAP pads its fields).
QList<QStringList> resultRows(const QString &reply);
// Why a run reply of an extract program brought no rows to use; empty when it is a result.
QString extractFailure(const QString &reply);

// Runs a stored outbound definition: every extract step that a mapping leads from runs its
// ABAP source on its SAP connection; every load step that a mapping leads to runs its SQL
// statement on its SQL connection once per row of the extract steps mapped to it, the row's
// values bound to the statement's parameter markers in order. A step that fails is reported
// and counted, and the run goes on with the next. `progress` gets one line per step.
RunSummary runOutbound(gateway::Transport &transport, const RunTarget &target,
                       const repository::OutboundDefinition &definition,
                       const std::function<void(const QString &line)> &progress,
                       const CancelToken &cancel = {});

} // namespace kivo::outbound
