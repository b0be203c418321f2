#include "src/tools/ToolRegistry.h"

#include "src/abap/TfrmSAPSource1.h"
#include "src/backup/TfrmSAPBackup_ABAP_Program1.h"
#include "src/backup/TfrmSAPRestore_ABAP_Program1.h"
#include "src/connections/TfrmFTPConnection1.h"
#include "src/connections/TfrmSAPConnection1.h"
#include "src/connections/TfrmSGL1.h"
#include "src/connections/TfrmSQLConnection1.h"
#include "src/outbound/TfrmSAPOutbound1.h"
#include "src/session/Session.h"
#include "src/sql/TfrmSQLSource1.h"
#include "src/webdesigner/TfrmSWFDesigner1.h"

namespace kivo {

void registerTools(CommandTable &table)
{
    // One line per tool, e.g.
    //   table.add(QStringLiteral("SAP_CONNECTION"), toolEntry<TfrmSAPConnection1>());
    // with a step once the screen sits in its tab when it needs one:
    //   table.add(QStringLiteral("SAP_GUI_LAUNCHER"), toolEntry<TfrmSGL1>([](TfrmSGL1 &s) { … }));
    // A command without a line here answers "Under Developement".
    table.add(QStringLiteral("SAP_CONNECTION"), toolEntry<TfrmSAPConnection1>());
    table.add(QStringLiteral("DB_CONNECTION"), toolEntry<TfrmSQLConnection1>());
    table.add(QStringLiteral("FTP_CONNECTION"), toolEntry<TfrmFTPConnection1>());
    table.add(QStringLiteral("SAP_GUI_LAUNCHER"),
              toolEntry<TfrmSGL1>([](TfrmSGL1 &s) { s.showConnections(QStringLiteral("SAP")); }));
    table.add(QStringLiteral("SAP_EDITOR"), toolEntry<TfrmSAPSource1>());
    // The backup screen asks for its connection as soon as it sits in its tab.
    table.add(QStringLiteral("SAP_BACKUP_ABAP_PROGRAM"),
              toolEntry<TfrmSAPBackup_ABAP_Program1>(
                  [](TfrmSAPBackup_ABAP_Program1 &s) { s.bSelectConnectionClick(); }));
    table.add(QStringLiteral("SAP_RESTORE_ABAP_PROGRAM"), toolEntry<TfrmSAPRestore_ABAP_Program1>());
    table.add(QStringLiteral("DB_EDITOR"), toolEntry<TfrmSQLSource1>());
    // Opens, and says it is not finished yet: the screen keeps definitions but does not run them.
    table.add(QStringLiteral("ETL_SAP_TO_DB"), toolEntry<TfrmSAPOutbound1>([](TfrmSAPOutbound1 &s) {
                  s.session().prompter().info(QStringLiteral("Under Developement"));
              }));
    table.add(QStringLiteral("SWF_DESIGNER"), toolEntry<TfrmSWFDesigner1>());
}

} // namespace kivo
