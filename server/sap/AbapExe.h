#pragma once

#include "server/sap/AbapEngine.h"

#include <QString>
#include <QStringList>

namespace kivo::server {

// The payload of sap_abap_exe after the token: core name, mode, "REALTIME", name, second and
// third field, "-", then the source text. A field sent as "-" is empty.
struct AbapExeRequest
{
    QString mode; // upper case
    QString name;
    QString second;
    QString third;
    QString source;

    static AbapExeRequest fromPayload(const QStringList &payloadLines);
};

// The replies of sap_abap_exe, as the workbench reads them: a "RESULT" block for output,
// "Error" in every failure, and "Line = " + the line number in the last eight characters when
// a source line is at fault.
namespace abapreply {

QString lineTag(int line);
QString result(const QStringList &lines);
QString error(const QString &message, int line = 0);

// Engine answers turned into replies. A check answers its first finding with its line, every
// finding (at most 200) in a "DIAGNOSTICS" block ("line;column;severity;message") before the
// final "Line = " line, and a success text without "Error" when the source is clean.
QString fromRun(const EngineReply &reply, const AbapEngineOptions &options);
QString fromCheck(const EngineReply &reply, const AbapEngineOptions &options, int sourceLines);
QString fromPretty(const EngineReply &reply, const AbapEngineOptions &options);

} // namespace abapreply

// Runs, checks or pretty prints a source on the engine against one system's database
// (mode RUN, CHECK or PRETTY) and answers as sap_abap_exe does. A run sees the function modules
// of the system's program store.
QString runOnEngine(AbapEngine &engine, const QString &database, const QString &programStore,
                    const QString &mode, const QString &source);

} // namespace kivo::server
