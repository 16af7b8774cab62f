/*
 * Tests the two state-holder bases, Cubit and Bloc, through a small counter built on each. Cubit
 * tests push states in directly; Bloc tests add events whose handlers publish through an emitter
 * and may wait on a FakeClock. Time moves only when a test calls advance, so the order in which
 * waiting handlers resume is fixed. Published states are collected by record, which the tests
 * attach before the first change so that nothing is missed.
 */
#include "bloc/bloc.h"
#include "fake_clock.h"
#include "state_recorder.h"

#include <QPointer>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

struct Idle {
    // std::variant compares its alternatives with their own operator==, so both state types need
    // one for CounterState to be comparable in the checks below.
    bool operator==(const Idle&) const = default;
};
struct Count {
    int value;
    bool operator==(const Count&) const = default;
};
using CounterState = std::variant<Idle, Count>;

// Opens the inherited emitState to the tests through set, and logs each call of the change hook.
class Counter : public Cubit<CounterState> {
public:
    Counter() : Cubit(Idle{}) {}
    void set(CounterState s) { emitState(std::move(s)); }
    std::vector<std::pair<CounterState, CounterState>> changes;

protected:
    void onChange(const CounterState& current, const CounterState& next) override {
        // Stores copies, because the hook receives references and the log is read after the call
        // has ended.
        changes.emplace_back(current, next);
    }
};

struct Slow {
    int delayMs;
    int value;
};
struct Fast {
    int value;
};
using CountEvent = std::variant<Slow, Fast>;

class CountBloc : public Bloc<CounterState, CountEvent> {
public:
    explicit CountBloc(Clock& clock) : Bloc(Idle{}) {
        // The clock is captured by reference, so it must outlive the bloc; the tests declare it
        // first for that reason.
        on<Slow>([this, &clock](const Slow& e, const StateEmitter& publish) -> QCoro::Task<void> {
            // A local of the coroutine, so it can still be read after the wait even if the bloc,
            // and the captured this with it, is gone.
            QPointer self(this);
            publish(Count{e.value});
            co_await clock.sleep(std::chrono::milliseconds(e.delayMs));
            // Must come before everything below, since state(), seenAfterWait and lateEmitter all
            // reach into the bloc.
            if (!self)
                co_return;
            seenAfterWait.push_back(state());
            publish(Count{e.value + 1});
            // Keeps a copy of the emitter beyond the handler's end, so that a test can try to
            // publish with it later.
            lateEmitter = std::make_unique<StateEmitter>(publish);
        });
        on<Fast>([](const Fast& e, const StateEmitter& publish) -> QCoro::Task<void> {
            publish(Count{e.value});
            co_return;
        });
    }
    std::vector<CounterState> seenAfterWait;
    std::unique_ptr<StateEmitter> lateEmitter;
};

} // namespace

class TestStateHolders : public QObject {
    Q_OBJECT
private slots:
    void equalStateIsDroppedExceptTheFirstPublication() {
        Counter counter;
        auto seen = record(counter);
        counter.set(Idle{}); // equal to the initial state, but the first publication
        counter.set(Idle{});
        counter.set(Count{1});
        counter.set(Count{1});
        counter.set(Count{2});
        // Five calls give three publications: the second Idle and the second Count{1} each equal
        // the state before them.
        QCOMPARE(*seen, (std::vector<CounterState>{Idle{}, Count{1}, Count{2}}));
    }

    void hookRunsBeforeEachPublication() {
        Counter counter;
        counter.set(Count{1});
        QCOMPARE(counter.changes.size(), 1u);
        // The pair shows the state being left and the one being entered, so the hook still sees
        // the old state.
        QCOMPARE(counter.changes[0].first, CounterState(Idle{}));
        QCOMPARE(counter.changes[0].second, CounterState(Count{1}));
        counter.set(Count{1});
        QCOMPARE(counter.changes.size(), 1u); // dropped, so no hook
    }

    void nothingIsPublishedAfterClose() {
        Counter counter;
        auto seen = record(counter);
        counter.close();
        counter.set(Count{3});
        QVERIFY(seen->empty());
        QCOMPARE(counter.state(), CounterState(Idle{}));
    }

    void handlersStartAtOnceAndInterleaveAtTheirWaits() {
        FakeClock clock;
        CountBloc bloc(clock);
        auto seen = record(bloc);
        bloc.add(Slow{1000, 10});
        bloc.add(Slow{500, 20}); // starts while the first one waits
        bloc.add(Fast{30});
        // All three are there before the clock has moved: add runs a handler up to its first wait.
        QCOMPARE(*seen, (std::vector<CounterState>{Count{10}, Count{20}, Count{30}}));
        // The first step ends the 500 ms wait and publishes 20 + 1; the second brings the total to
        // 1000 ms and publishes 10 + 1. The later event therefore finishes first.
        clock.advance(std::chrono::milliseconds(500));
        clock.advance(std::chrono::milliseconds(500));
        QCOMPARE(*seen, (std::vector<CounterState>{Count{10}, Count{20}, Count{30}, Count{21},
                                                   Count{11}}));
        // Each handler re-reads the state after its wait.
        QCOMPARE(bloc.seenAfterWait, (std::vector<CounterState>{Count{30}, Count{21}}));
    }

    void publicationsOfAFinishedHandlerAreDropped() {
        FakeClock clock;
        CountBloc bloc(clock);
        bloc.add(Slow{10, 1});
        clock.advance(std::chrono::milliseconds(10));
        QVERIFY(bloc.lateEmitter);
        // The copy kept by the bloc reports done as well, so the finished mark is shared between
        // copies of an emitter.
        QVERIFY(bloc.lateEmitter->isDone());
        (*bloc.lateEmitter)(Count{99});
        // The handler's own last publication, 1 + 1, stays in place.
        QCOMPARE(bloc.state(), CounterState(Count{2}));
    }

    void publicationsAfterCloseAreDropped() {
        FakeClock clock;
        CountBloc bloc(clock);
        auto seen = record(bloc);
        bloc.add(Slow{10, 1});
        // Closing comes during the wait, so neither the resumed handler's Count{2} nor the event
        // added afterwards may show up in the record.
        bloc.close();
        clock.advance(std::chrono::milliseconds(10));
        bloc.add(Fast{5});
        QCOMPARE(*seen, (std::vector<CounterState>{Count{1}}));
    }

    void aBlocDeletedWhileAHandlerWaitsIsLeftAlone() {
        FakeClock clock;
        auto* bloc = new CountBloc(clock);
        bloc->add(Slow{10, 1});
        // The clock still holds the pending wait. No value is compared here: the test passes if
        // the resumed handler returns without touching the deleted bloc.
        delete bloc;
        clock.advance(std::chrono::milliseconds(10)); // the handler resumes and sees it is gone
    }
};

QTEST_GUILESS_MAIN(TestStateHolders)
#include "test_state_holders.moc"
