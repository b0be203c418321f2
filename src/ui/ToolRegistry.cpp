#include "ui/ToolRegistry.h"

namespace kivo {

void registerTools(CommandTable &table)
{
    // One line per tool, e.g.
    //   table.add(QStringLiteral("SAP_CONNECTION"), toolEntry<TfrmSAPConnection1>());
    //   table.add(QStringLiteral("SAP_GUI_LAUNCHER"), toolEntry<TfrmSGL1>([](TfrmSGL1 &s) {
    //       s.gvView = QStringLiteral("SAP");
    //       s.bRefreshClick();
    //   }));
    // A command without a line here answers "Under Developement".
    Q_UNUSED(table);
}

} // namespace kivo
