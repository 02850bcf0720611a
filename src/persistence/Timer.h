#pragma once
// One-shot timers supplied by the host (a QTimer in the application), and a
// manual clock for tests and for hosts without an event loop.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace kestrine {

class Timer {
public:
    virtual ~Timer() = default;
    /// (Re)starts the timer: `fire` runs once, delayMs from now, unless the
    /// timer is stopped, restarted or destroyed first.
    virtual void start(int delayMs, std::function<void()> fire) = 0;
    virtual void stop() = 0;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> createTimer() = 0;
};

/// Timers driven by advance(): due timers fire in order of their due time.
class ManualTimers final : public TimerFactory {
public:
    ManualTimers();
    ~ManualTimers() override;
    std::unique_ptr<Timer> createTimer() override;

    /// Moves the clock on, firing every timer that falls due on the way.
    void advance(int64_t milliseconds);
    int64_t now() const { return m_now; }
    /// Timers started and not yet fired or stopped.
    int activeCount() const { return static_cast<int>(m_due.size()); }

private:
    class ManualTimer;
    struct Due {
        int64_t at;
        uint64_t order;
        bool operator<(const Due& o) const { return at != o.at ? at < o.at : order < o.order; }
    };
    std::shared_ptr<int> m_alive; // lets timers outlive the factory safely
    int64_t m_now = 0;
    uint64_t m_nextOrder = 0;
    std::map<Due, std::pair<ManualTimer*, std::function<void()>>> m_due;
};

} // namespace kestrine
