#pragma once
// One-shot timers on the interface thread's event loop, for the autosave
// scheduler.

#include "persistence/Timer.h"

namespace kestrine::ui {

class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<Timer> createTimer() override;
};

} // namespace kestrine::ui
