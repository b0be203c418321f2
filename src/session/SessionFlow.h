#pragma once

#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"

#include <optional>
#include <type_traits>

namespace kivo {

// A prompter for work on a worker: every message and question is put to `prompter` on the
// owner's thread, and the worker waits for the answer. Once the task is cancelled or its owner
// is gone nothing is shown any more and every question is answered as if cancelled (OK/Cancel
// and Yes/No: no; choosers: nothing), so the work winds down without sending anything more.
class OwnerThreadPrompter final : public Prompter
{
public:
    OwnerThreadPrompter(Prompter &prompter, const TaskControl &control)
        : m_prompter(prompter)
        , m_control(control)
    {
    }

    void info(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text) override;
    bool askYesNo(const QString &text) override;
    QString chooseOpenFile(const QString &caption, const QString &directory, const QString &filter) override;
    QString chooseSaveFile(const QString &caption, const QString &directory, const QString &filter) override;
    QString chooseFolder(const QString &caption, const QString &directory) override;
    void pause(int milliseconds) override;

private:
    Prompter &m_prompter;
    const TaskControl &m_control;
};

namespace detail {

// The owner's session and its values when a flow starts.
struct FlowStart
{
    Session *owner = nullptr;
    SignedInAccount account;
    DefaultsValues defaults;
    MachineValues machine;
    LocalValues local;
    SapTokenValue sapToken;

    static FlowStart of(Session &owner);
};

// The value groups a flow wrote; the owner's session takes them when the flow's result is
// handed over.
struct FlowWrites
{
    std::optional<SignedInAccount> account;
    std::optional<DefaultsValues> defaults;
    std::optional<MachineValues> machine;
    std::optional<LocalValues> local;
    std::optional<SapTokenValue> sapToken;

    void applyTo(Session &owner) const;
};

// Runs `flow` in a session of its own, on the calling worker.
FlowWrites runInFlowSession(const FlowStart &start, const TaskControl &control,
                            const std::function<void(Session &)> &flow);

} // namespace detail

// Runs logic written against a Session (the repository flows, the SAP logon test, reading the
// defaults file …) off the user-interface thread, unchanged: its messages, questions, log
// lines and gateway calls keep their order. The logic gets a session of its own with the
// owner's values as they were at the start:
//  - its transport carries the task's cancel token, so cancelling aborts the running request;
//  - its prompter asks on the owner's thread (OwnerThreadPrompter) while the worker waits;
//  - its log lines go to the owner's log in order, before any later question;
//  - the value groups it writes (the SAP token, the defaults) reach the owner's session just
//    before `done(result)` runs on the owner's thread.
// `flow(Session &, const TaskControl &)` must not touch widgets: other modal windows it needs
// are asked for through the control too (e.g. repository::OwnerThreadDialogs).
//
//     runSessionFlow(tasks(), session(), QStringLiteral("test"),
//         [caption, name, c](Session &s, const TaskControl &) {
//             return connections::requestSapToken(s, caption, name, c);
//         },
//         [this](const QString &token) { lbToken->setText(token); });
template <typename Flow, typename Done>
void runSessionFlow(BackgroundTasks &tasks, Session &session, const QString &purpose, Flow flow, Done done)
{
    using Result = std::invoke_result_t<Flow &, Session &, const TaskControl &>;
    struct Outcome
    {
        Result result;
        detail::FlowWrites writes;
    };
    tasks.run(
        purpose,
        [start = detail::FlowStart::of(session), flow = std::move(flow)](const TaskControl &control) mutable {
            std::optional<Result> result;
            detail::FlowWrites writes = detail::runInFlowSession(
                start, control, [&](Session &flowSession) { result.emplace(flow(flowSession, control)); });
            return Outcome{std::move(*result), std::move(writes)};
        },
        [&session, done = std::move(done)](Outcome outcome) mutable {
            outcome.writes.applyTo(session);
            done(std::move(outcome.result));
        });
}

} // namespace kivo
