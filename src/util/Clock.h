#pragma once

#include <QDateTime>

namespace kivo {

// Local wall-clock time, injectable so that stamps and countdowns are testable.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace kivo
