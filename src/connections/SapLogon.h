#pragma once

#include "src/repository/SapConnectionDocument.h"
#include "src/util/LogSink.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kivo::connections {

using repository::SapConnection;

// Starts a program detached with an argument list (never through a shell); false when it
// could not be started. Tests capture the call instead.
using ProcessStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
ProcessStarter detachedProcessStarter();

// Opens an address in a page screen window: the Internet Explorer screen or the Edge one.
using PageOpener = std::function<void(bool internetExplorer, const QString &url)>;

// The SAP GUI command-line text: "start sapshcut -guiparm=\"<router><server> <nr>\" ...".
QString sapGuiParameterText(const SapConnection &c, const QString &parameter);
// The same text as the argument list the program receives: every quoted value stays one
// argument whatever it contains; the free parameter text is split like a command line.
QStringList sapGuiArguments(const SapConnection &c, const QString &parameter);
bool sapGuiReady(const SapConnection &c);

// WebGUI address with the logon values; nothing in it is url-encoded.
QString webGuiUrl(const SapConnection &c);
bool webGuiReady(const SapConnection &c);
// The address as it may be written to the log: the password value masked.
QString maskWebGuiUrl(const QString &url);

// Everything Test Connection needs (the router may be empty).
bool logonReady(const QString &objectName, const SapConnection &c);

// A log that never shows an SAP token: a line "[caption] : " + sap_logon reply gets the token
// the reply carries (read from the reply as the logon reads it, whatever the caption or the
// message hold) masked wherever it appears; the rest of the line stays as it is.
class TokenMaskingLog final : public LogSink
{
public:
    TokenMaskingLog(LogSink &target, QString caption)
        : m_target(target)
        , m_caption(std::move(caption))
    {
    }
    void setLog(const QString &text) override;
    static QString mask(const QString &line, const QString &caption);

private:
    LogSink &m_target;
    QString m_caption;
};

} // namespace kivo::connections
