/*
 * Runs session logic on a worker thread in a FlowSession built from a snapshot of the owner's
 * value groups. Its transport carries the task's cancel token, and its prompter and log hand work
 * to the owner's thread through the TaskControl. When the flow returns, each group is compared
 * with its snapshot, and only the changed ones come back as FlowWrites. applyTo then copies them
 * into the owner's session. Each OwnerThreadPrompter method runs the real prompter inside askOwner
 * and returns the answer written into a local captured by reference.
 */
#include "src/session/SessionFlow.h"

namespace kivo {

// --- OwnerThreadPrompter -------------------------------------------------------------------

void OwnerThreadPrompter::info(const QString &text)
{
    m_control.askOwner([&] { m_prompter.info(text); });
}

void OwnerThreadPrompter::error(const QString &text)
{
    m_control.askOwner([&] { m_prompter.error(text); });
}

bool OwnerThreadPrompter::confirm(const QString &text)
{
    // Starts as false, so when askOwner does not run the question (task cancelled or owner gone)
    // the answer is no.
    bool ok = false;
    m_control.askOwner([&] { ok = m_prompter.confirm(text); });
    return ok;
}

bool OwnerThreadPrompter::askYesNo(const QString &text)
{
    bool yes = false;
    m_control.askOwner([&] { yes = m_prompter.askYesNo(text); });
    return yes;
}

QString OwnerThreadPrompter::chooseOpenFile(const QString &caption, const QString &directory,
                                            const QString &filter)
{
    // Starts empty, so a question that is not put yields no file.
    QString chosen;
    m_control.askOwner([&] { chosen = m_prompter.chooseOpenFile(caption, directory, filter); });
    return chosen;
}

QString OwnerThreadPrompter::chooseSaveFile(const QString &caption, const QString &directory,
                                            const QString &filter)
{
    QString chosen;
    m_control.askOwner([&] { chosen = m_prompter.chooseSaveFile(caption, directory, filter); });
    return chosen;
}

QString OwnerThreadPrompter::chooseFolder(const QString &caption, const QString &directory)
{
    QString chosen;
    m_control.askOwner([&] { chosen = m_prompter.chooseFolder(caption, directory); });
    return chosen;
}

void OwnerThreadPrompter::pause(int milliseconds)
{
    // The pause the user sees happens where the user is: the owner's thread keeps painting.
    m_control.askOwner([&] { m_prompter.pause(milliseconds); });
}

namespace detail {

namespace {

// The services of a flow's session, made before the session that refers to them.
struct FlowServices
{
    // The transport wraps the owner's transport with the task's cancel token. The prompter wraps
    // the owner's prompter with the control, so both refer to the owner's services, not copies.
    FlowServices(Session &owner, const TaskControl &control)
        : flowTransport(owner.transport(), control.cancel())
        , flowPrompter(owner.prompter(), control)
    {
    }
    gateway::CancellableTransport flowTransport;
    OwnerThreadPrompter flowPrompter;
};

// The session a flow runs in: the owner's values at the start, the task's transport, questions
// on the owner's thread and log lines handed to the owner's log.
class FlowSession final : private FlowServices, public Session
{
public:
    // Bases are built in the order they are declared, FlowServices before Session. That way
    // flowTransport and flowPrompter exist before Session binds its references to them. Swapping
    // the base list would give Session references to members not yet built.
    FlowSession(const FlowStart &start, const TaskControl &control)
        : FlowServices(*start.owner, control)
        , Session(flowTransport, flowPrompter, start.owner->clock())
        , m_control(control)
        , m_owner(start.owner)
    {
        // The snapshot goes in through the ordinary setters. These copies are what written() later
        // compares against.
        setAccount(start.account);
        setDefaults(start.defaults);
        setMachine(start.machine);
        setLocal(start.local);
        setSapToken(start.sapToken);
    }

    void setLog(const QString &text) override
    {
        // The owner pointer and the text are captured by value, so the call handed to the owner's
        // thread does not depend on this worker's stack.
        m_control.tellOwner([owner = m_owner, text] { owner->setLog(text); });
    }

private:
    const TaskControl &m_control;
    Session *m_owner;
};

// Gives nullopt for an unchanged group, so applyTo leaves the owner's copy alone. If a flow only
// sets the SAP token, only sapToken comes back set.
template <typename Group> std::optional<Group> written(const Group &before, const Group &after)
{
    if (before == after)
        return std::nullopt;
    return after;
}

} // namespace

FlowStart FlowStart::of(Session &owner)
{
    // Copies every group at the moment of the call. runSessionFlow makes this call on the caller's
    // thread, before the task starts.
    return {&owner, owner.account(), owner.defaults(), owner.machine(), owner.local(), owner.sapToken()};
}

void FlowWrites::applyTo(Session &owner) const
{
    // Each present group replaces the owner's whole group. Absent groups keep whatever the owner
    // holds now.
    if (account)
        owner.setAccount(*account);
    if (defaults)
        owner.setDefaults(*defaults);
    if (machine)
        owner.setMachine(*machine);
    if (local)
        owner.setLocal(*local);
    if (sapToken)
        owner.setSapToken(*sapToken);
}

FlowWrites runInFlowSession(const FlowStart &start, const TaskControl &control,
                            const std::function<void(Session &)> &flow)
{
    // The flow session lives only for this call, so the flow must not keep references to it.
    FlowSession session(start, control);
    flow(session);
    return {written(start.account, session.account()), written(start.defaults, session.defaults()),
            written(start.machine, session.machine()), written(start.local, session.local()),
            written(start.sapToken, session.sapToken())};
}

} // namespace detail

} // namespace kivo
