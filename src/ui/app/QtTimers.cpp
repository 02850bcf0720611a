#include "ui/app/QtTimers.h"

#include <QTimer>

namespace kestrine::ui {

namespace {

class QtTimer final : public Timer {
public:
    QtTimer()
        : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
            // The callback may destroy this timer: run a copy.
            std::function<void()> fire = m_fire;
            if (fire) {
                fire();
            }
        });
    }
    ~QtTimer() override
    {
        // The owner may drop the timer from inside its own timeout.
        m_timer->stop();
        QObject::disconnect(m_timer, nullptr, nullptr, nullptr);
        m_timer->deleteLater();
    }

    void start(int delayMs, std::function<void()> fire) override
    {
        m_fire = std::move(fire);
        m_timer->start(delayMs);
    }
    void stop() override { m_timer->stop(); }

private:
    QTimer* m_timer;
    std::function<void()> m_fire;
};

} // namespace

std::unique_ptr<Timer> QtTimerFactory::createTimer()
{
    return std::make_unique<QtTimer>();
}

} // namespace kestrine::ui
