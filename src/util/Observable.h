#pragma once
// Subscribe/notify helper for the stores: listeners registered through
// `subscribe` are called once per action, and the returned move-only
// Subscription unsubscribes when destroyed (safe in either destruction order).
//
//   class SelectionStore {
//   public:
//       Subscription subscribe(Listeners<SelectionState>::Fn fn) { return m_listeners.add(std::move(fn)); }
//       const SelectionState& state() const { return m_state.get(); }
//   private:
//       void commit(SelectionState next) { auto before = m_state.replace(std::move(next)); m_listeners.notify(m_state.get(), *before); }
//       StateCell<SelectionState> m_state;
//       Listeners<SelectionState> m_listeners;
//   };

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace kestrine {

namespace detail {
/// What a Subscription points back to: removes one listener by its token.
class ListenerRegistry {
public:
    virtual ~ListenerRegistry() = default;
    virtual void remove(unsigned long token) = 0;
};

/// The notifications in progress on this thread and what waits for them
/// to return.
struct Settling {
    int depth = 0;
    bool draining = false;
    std::vector<std::function<void()>> waiting;
};
inline Settling& settling()
{
    thread_local Settling state;
    return state;
}

/// Counts one notification in progress; the outermost one, returning, runs
/// what waits (an action that sets off further actions settles once, after
/// the last of them).
class NotifyScope {
public:
    NotifyScope()
        : m_unwinding(std::uncaught_exceptions())
    {
        ++settling().depth;
    }
    NotifyScope(const NotifyScope&) = delete;
    NotifyScope& operator=(const NotifyScope&) = delete;
    ~NotifyScope() noexcept(false)
    {
        Settling& s = settling();
        if (--s.depth > 0 || s.draining) {
            return;
        }
        if (std::uncaught_exceptions() > m_unwinding) {
            s.waiting.clear(); // a listener failed: the error goes on alone
            return;
        }
        s.draining = true;
        struct Done {
            Settling& s;
            ~Done()
            {
                s.waiting.clear();
                s.draining = false;
            }
        } done{s};
        // NOLINTNEXTLINE(modernize-loop-convert): a waiter may add more, invalidating a range-for's iterators
        for (std::size_t i = 0; i < s.waiting.size(); ++i) {
            auto fn = std::move(s.waiting[i]); // a waiter may add more
            fn();
        }
    }

private:
    int m_unwinding;
};
} // namespace detail

/// Runs `fn` once every store notification in progress has returned, or at
/// once when none is: a view listening to several stores that one action
/// changes together refreshes once, with all of them up to date.
inline void whenSettled(std::function<void()> fn)
{
    detail::Settling& s = detail::settling();
    if (s.depth == 0 && !s.draining) {
        fn();
        return;
    }
    s.waiting.push_back(std::move(fn));
}

/// Unsubscribes its listener when destroyed or reset. Move-only. It may
/// outlive the store it came from (then it does nothing).
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::ListenerRegistry> registry, unsigned long token)
        : m_registry(std::move(registry))
        , m_token(token)
    {
    }
    Subscription(Subscription&& other) noexcept
        : m_registry(std::move(other.m_registry))
        , m_token(std::exchange(other.m_token, 0))
    {
    }
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_registry = std::move(other.m_registry);
            m_token = std::exchange(other.m_token, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    /// Stops the notifications now.
    void reset()
    {
        if (auto registry = m_registry.lock()) {
            registry->remove(m_token);
        }
        m_registry.reset();
        m_token = 0;
    }
    bool active() const { return !m_registry.expired() && m_token != 0; }

private:
    std::weak_ptr<detail::ListenerRegistry> m_registry;
    unsigned long m_token = 0;
};

/// The listeners of one store. `notify(now, before)` calls each listener
/// once, in subscription order; a listener may subscribe or unsubscribe
/// (itself or others) while being called: a removed listener is not called
/// afterwards, an added one only from the next notification on.
template <class State>
class Listeners {
public:
    using Fn = std::function<void(const State& now, const State& before)>;

    Listeners()
        : m_registry(std::make_shared<Registry>())
    {
    }
    Listeners(const Listeners&) = delete;
    Listeners& operator=(const Listeners&) = delete;

    [[nodiscard]] Subscription add(Fn fn)
    {
        unsigned long token = ++m_registry->lastToken;
        m_registry->fns.emplace(token, std::make_shared<Fn>(std::move(fn)));
        return Subscription(m_registry, token);
    }

    void notify(const State& now, const State& before) const
    {
        const detail::NotifyScope scope;
        std::vector<std::pair<unsigned long, std::shared_ptr<Fn>>> snapshot(m_registry->fns.begin(),
                                                                            m_registry->fns.end());
        for (const auto& [token, fn] : snapshot) {
            if (m_registry->fns.count(token) != 0) {
                (*fn)(now, before);
            }
        }
    }

    std::size_t size() const { return m_registry->fns.size(); }

private:
    struct Registry final : detail::ListenerRegistry {
        void remove(unsigned long token) override { fns.erase(token); }
        std::map<unsigned long, std::shared_ptr<Fn>> fns;
        unsigned long lastToken = 0;
    };
    std::shared_ptr<Registry> m_registry;
};

/// A store's state as an immutable value: readers hold a shared pointer to a
/// published state, which is never changed in place; `replace` swaps in a
/// new one and hands back the previous.
template <class State>
class StateCell {
public:
    using Ptr = std::shared_ptr<const State>;

    StateCell()
        : m_state(std::make_shared<const State>())
    {
    }
    explicit StateCell(State initial)
        : m_state(std::make_shared<const State>(std::move(initial)))
    {
    }

    const State& get() const { return *m_state; }
    Ptr snapshot() const { return m_state; }

    Ptr replace(State next) { return std::exchange(m_state, std::make_shared<const State>(std::move(next))); }

private:
    Ptr m_state;
};

} // namespace kestrine
