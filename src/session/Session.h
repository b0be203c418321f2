#pragma once

#include "src/gateway/Transport.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/SessionValues.h"
#include "src/util/Clock.h"
#include "src/util/LogSink.h"
#include "src/util/Prompter.h"

#include <QObject>
#include <QString>

namespace kivo {

// The application-wide values and the services every screen needs. Owned by the main window
// for the whole run and passed by reference to each screen.
class Session : public QObject, public LogSink
{
    Q_OBJECT

public:
    Session(gateway::Transport &transport, Prompter &prompter, const Clock &clock, QObject *parent = nullptr);

    gateway::Transport &transport() const { return m_transport; }
    Prompter &prompter() const { return m_prompter; }
    const Clock &clock() const { return m_clock; }
    // Every background task of the program (see BackgroundTasks).
    TaskTracker &tasks() { return m_tasks; }

    // Appends "yyyymmdd hh:MM:ss : text" to the log (signal logAppended).
    void setLog(const QString &text) override;

    const SignedInAccount &account() const { return m_account; }
    const DefaultsValues &defaults() const { return m_defaults; }
    const MachineValues &machine() const { return m_machine; }
    const LocalValues &local() const { return m_local; }
    const SapTokenValue &sapToken() const { return m_sapToken; }

    // Each setter has one caller, the group's writer named above.
    void setAccount(SignedInAccount account) { m_account = std::move(account); }
    void setDefaults(DefaultsValues defaults) { m_defaults = std::move(defaults); }
    void setMachine(MachineValues machine) { m_machine = std::move(machine); }
    void setLocal(LocalValues local) { m_local = std::move(local); }
    void setSapToken(SapTokenValue token) { m_sapToken = std::move(token); }

    // Endpoints of the signed-in user on the three gateway ports.
    gateway::Endpoint gatewayEndpoint() const;
    gateway::Endpoint sapEndpoint() const;
    gateway::Endpoint sqlEndpoint() const;

signals:
    void logAppended(const QString &line);

private:
    gateway::Transport &m_transport;
    Prompter &m_prompter;
    const Clock &m_clock;
    TaskTracker m_tasks;
    SignedInAccount m_account;
    DefaultsValues m_defaults;
    MachineValues m_machine;
    LocalValues m_local;
    SapTokenValue m_sapToken;
};

} // namespace kivo
