#pragma once

#include "bloc/cubit.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcBloc)

namespace detail {
template <typename T, typename Variant> struct VariantIndex;
template <typename T, typename... Ts> struct VariantIndex<T, std::variant<Ts...>> {
    static constexpr std::size_t value = [] {
        constexpr bool matches[] = {std::is_same_v<T, Ts>...};
        for (std::size_t i = 0; i < sizeof...(Ts); ++i)
            if (matches[i])
                return i;
        return sizeof...(Ts);
    }();
    static_assert(value < sizeof...(Ts), "not an alternative of the event variant");
};
} // namespace detail

// Publishes states on behalf of one running handler; dead once that handler finished or the
// bloc was closed, after which its publications are dropped.
template <typename State> class Emitter {
public:
    Emitter(std::function<void(State)> publish, std::shared_ptr<bool> alive)
        : _publish(std::move(publish)), _alive(std::move(alive)) {}

    void operator()(State next) const {
        if (*_alive)
            _publish(std::move(next));
    }
    bool isDone() const { return !*_alive; }

private:
    std::function<void(State)> _publish;
    std::shared_ptr<bool> _alive;
};

// An event-driven state holder: add() starts the event's handler at once, without waiting for
// handlers of earlier events; handlers interleave at their waits and re-read state() after each.
// Event is a std::variant of event structs; one handler per alternative.
template <typename State, typename Event> class Bloc : public Cubit<State> {
public:
    using Cubit<State>::Cubit;
    using StateEmitter = Emitter<State>;

    ~Bloc() override { markAllDone(); }

    void add(Event event) {
        if (this->isClosed())
            return;
        auto found = _handlers.find(event.index());
        if (found == _handlers.end()) {
            qCWarning(lcBloc) << "⚠️ no handler for event" << event.index();
            return;
        }
        run(found->second, std::move(event));
    }

protected:
    // Handlers capture `this`; one that awaits must check a QPointer to the bloc after each wait.
    template <typename E>
    void on(std::function<QCoro::Task<void>(const E&, const StateEmitter&)> handler) {
        _handlers[detail::VariantIndex<E, Event>::value] =
            [handler = std::move(handler)](const Event& event, const StateEmitter& emitter) {
                return handler(std::get<E>(event), emitter);
            };
    }

    void onClose() override { markAllDone(); }

private:
    using Handler = std::function<QCoro::Task<void>(const Event&, const StateEmitter&)>;

    void markAllDone() {
        for (const auto& alive : _running)
            *alive = false;
        _running.clear();
    }

    // Fire and forget: the task frame lives until the handler returns. Only the shared flag
    // is touched after the wait, because the bloc may be gone by then (it clears the flag).
    QCoro::Task<void> run(Handler handler, Event event) {
        auto alive = std::make_shared<bool>(true);
        _running.push_back(alive);
        const StateEmitter emitter([this](State s) { this->emitState(std::move(s)); }, alive);
        try {
            co_await handler(event, emitter);
        } catch (const std::exception& e) {
            qCWarning(lcBloc) << "❌ handler failed:" << e.what();
        } catch (...) {
            qCWarning(lcBloc) << "❌ handler failed";
        }
        if (*alive) {
            *alive = false;
            std::erase(_running, alive);
        }
    }

    std::unordered_map<std::size_t, Handler> _handlers;
    std::vector<std::shared_ptr<bool>> _running;
};
