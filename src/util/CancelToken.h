#pragma once

#include <atomic>
#include <memory>

namespace kivo {

// Asks work on another thread to stop. Copies share one flag. A default token is never
// cancelled (work that nobody can cancel); create() makes one that can be.
class CancelToken
{
public:
    CancelToken() = default;
    static CancelToken create()
    {
        CancelToken token;
        token.m_flag = std::make_shared<std::atomic_bool>(false);
        return token;
    }

    bool canBeCancelled() const { return m_flag != nullptr; }
    bool isCancelled() const { return m_flag && m_flag->load(std::memory_order_relaxed); }
    void cancel() const
    {
        if (m_flag)
            m_flag->store(true, std::memory_order_relaxed);
    }
    bool operator==(const CancelToken &other) const { return m_flag == other.m_flag; }

private:
    std::shared_ptr<std::atomic_bool> m_flag;
};

} // namespace kivo
