#pragma once

#include "src/util/Clock.h"

namespace kivo::test {

// A clock that always reads the time it was given (default 2026-03-07 09:05:01).
class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime time = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 1)))
        : m_time(std::move(time))
    {
    }
    QDateTime now() const override { return m_time; }
    void set(const QDateTime &time) { m_time = time; }

private:
    QDateTime m_time;
};

} // namespace kivo::test
