#pragma once

#include "src/repository/SapConnectionDocument.h"

namespace kivo::test {

// An SAP connection with every field set: a router, a password with "~" and a quote, the
// Edge choice and a tCode parameter over two lines.
inline repository::SapConnection sampleSapConnection()
{
    repository::SapConnection c;
    c.applicationServer = QStringLiteral("sap.example.org");
    c.systemNumber = QStringLiteral("00");
    c.systemId = QStringLiteral("DEV");
    c.router = QStringLiteral("/H/router/S/3299");
    c.client = QStringLiteral("100");
    c.user = QStringLiteral("DEVELOPER");
    c.password = QStringLiteral("pa~ss\"wörd");
    c.webguiUrl = QStringLiteral("https://sap.example.org/sap/bc/gui/sap/its/webgui");
    c.internetExplorer = false;
    c.tCodeParameter = QStringLiteral("-command=SE38\r\n-type=Transaction");
    return c;
}

} // namespace kivo::test
