/*
 * Tracks which of the tab sheets are free, open or parked, one state per sheet in m_states.
 */
#include "src/shell/TabPool.h"

#include <algorithm>

namespace kivo {

int TabPool::take()
{
    // Scans only the first kUsable indexes, so the last sheet, index 499, is never returned.
    for (int i = 0; i < kUsable; ++i) {
        if (m_states.at(i) == State::Free) {
            m_states[i] = State::Open;
            return i;
        }
    }
    return -1;
}

void TabPool::park(int index)
{
    // Out-of-range indexes, and sheets that are not open, are ignored. A free sheet cannot be
    // parked.
    if (index >= 0 && index < m_states.size() && m_states.at(index) == State::Open)
        m_states[index] = State::Parked;
}

void TabPool::reset()
{
    m_states = QList<State>(kSheets, State::Free);
}

int TabPool::openCount() const
{
    return int(std::count(m_states.cbegin(), m_states.cend(), State::Open));
}

} // namespace kivo
