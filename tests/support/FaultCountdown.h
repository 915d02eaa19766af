#pragma once

#include <atomic>

// Counts the operations of a faulty layer (a disk, a link to a server) down to the one that
// is to fail:
//
//   fault.failAt(3);          // the third operation from now fails
//   ...store...
//   const bool reached = fault.failed();
//   fault.heal();
class FaultCountdown
{
public:
    void failAt(int nth)
    {
        m_reached = false;
        m_left = nth;
    }
    // Whether the operation that was to fail has been reached since `failAt`.
    bool failed() const { return m_reached; }
    void heal() { m_left = 0; }

    // Called by the layer for each operation: true for the one that is to fail.
    bool failsNow()
    {
        int left = m_left.load();
        while (left > 0 && !m_left.compare_exchange_weak(left, left - 1)) {}
        if (left != 1)
            return false;
        m_reached = true;
        return true;
    }

private:
    std::atomic<int> m_left{0};
    std::atomic<bool> m_reached{false};
};
