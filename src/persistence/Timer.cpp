/*
 * Simulates one-shot timers on a clock that moves only in advance(). Pending timers sit in the
 * factory's map, ordered by due time and then by start order; each remembers its key there to
 * withdraw itself, and a weak token tells it whether the factory still exists.
 */
#include "persistence/Timer.h"

namespace kestrine {

class ManualTimers::ManualTimer final : public Timer {
public:
    ManualTimer(ManualTimers* owner, std::weak_ptr<int> alive)
        : m_owner(owner)
        , m_alive(std::move(alive))
    {
    }
    ~ManualTimer() override { stop(); }

    void start(int delayMs, std::function<void()> fire) override
    {
        stop();
        if (m_alive.expired()) {
            return;
        }
        Due due{m_owner->m_now + delayMs, m_owner->m_nextOrder++};
        m_owner->m_due.emplace(due, std::make_pair(this, std::move(fire)));
        m_key = due;
        m_pending = true;
    }

    void stop() override
    {
        if (m_pending && !m_alive.expired()) {
            m_owner->m_due.erase(m_key);
        }
        m_pending = false;
    }

    void fired() { m_pending = false; }

private:
    ManualTimers* m_owner;
    std::weak_ptr<int> m_alive;
    Due m_key{};
    bool m_pending = false;
};

ManualTimers::ManualTimers()
    : m_alive(std::make_shared<int>(0))
{
}

ManualTimers::~ManualTimers() = default;

std::unique_ptr<Timer> ManualTimers::createTimer()
{
    return std::make_unique<ManualTimer>(this, m_alive);
}

void ManualTimers::advance(int64_t milliseconds)
{
    const int64_t end = m_now + milliseconds;
    while (!m_due.empty() && m_due.begin()->first.at <= end) {
        // Leaves the map before firing, so the callback may start, stop or destroy timers, even
        // this one.
        auto node = m_due.extract(m_due.begin());
        // Callbacks see their due time as now: in advance(100) from 0, a timer restarting itself
        // every 30 fires at 30, 60 and 90.
        m_now = node.key().at;
        auto [timer, fire] = std::move(node.mapped());
        timer->fired();
        fire();
    }
    m_now = end;
}

} // namespace kestrine
