#pragma once

#include "server/DemoAccounts.h"

#include <QString>
#include <QStringList>

namespace kivo::server {

class GatewayServer;
struct GatewayConfig;

// Copies the shipped library files (<share>/lib) that DATA/lib lacks; never overwrites.
bool installLibraryFiles(const QString &shareFolder, const QString &dataFolder, QString *error);

// On the first --demo start: the demo client's user, the publisher and the public reader,
// each with a random password; the demo SAP system, the demo database and its connection
// object. Later starts create nothing again; *printed gets what to tell the user.
bool seedDemo(GatewayServer &gateway, QStringList *printed, QString *error);

// How to sign in to the demo, for the console.
QString demoInstructions(const GatewayConfig &config);

} // namespace kivo::server
