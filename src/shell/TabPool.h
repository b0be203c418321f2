#pragma once

#include <QList>

namespace kivo {

// Book-keeping of the 500 tab sheets: a sheet is free until a tool takes it; a closed tool's
// sheet is parked, not reused; sign-out makes every sheet free again. The last sheet is
// never handed out, so one sign-in opens at most 499 tools.
class TabPool
{
public:
    static constexpr int kSheets = 500;
    static constexpr int kUsable = kSheets - 1;

    enum class State { Free, Open, Parked };

    TabPool() { reset(); }

    // Index of the first free usable sheet, now open; -1 when none is left.
    int take();
    void park(int index);
    void reset();

    State state(int index) const { return m_states.at(index); }
    int openCount() const;

private:
    QList<State> m_states;
};

} // namespace kivo
