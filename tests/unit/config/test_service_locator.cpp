/*
 * Tests ServiceLocator with a Store that counts its constructions and a Holder that keeps a Store.
 * Each test fills a locator of its own, and the count tells when an instance was really built,
 * while pointer comparisons tell whether it is shared.
 */
#include "config/service_locator.h"

#include <QTest>

namespace {
struct Store {
    // Static, so it outlives each locator and would carry over between tests; init sets it back
    // before each one.
    static inline int made = 0;
    Store() { ++made; }
};
struct Holder {
    std::shared_ptr<Store> store;
};
} // namespace

class TestServiceLocator : public QObject {
    Q_OBJECT
private slots:
    void init() { Store::made = 0; }

    void lazySingletonIsMadeAtFirstLookupAndShared() {
        ServiceLocator locator;
        locator.registerLazySingleton<Store>([] { return std::make_shared<Store>(); });
        QCOMPARE(Store::made, 0);
        auto first = locator.get<Store>();
        auto second = locator.get<Store>();
        QCOMPARE(Store::made, 1);
        QCOMPARE(first.get(), second.get());
    }

    void factoryMakesANewInstanceSharingSingletons() {
        ServiceLocator locator;
        locator.registerLazySingleton<Store>([] { return std::make_shared<Store>(); });
        // The factory looks its Store up in the same locator on each call, which is why the
        // reference to the locator must stay valid while the factory is registered.
        locator.registerFactory<Holder>(
            [&locator] { return std::make_shared<Holder>(Holder{locator.get<Store>()}); });
        auto a = locator.get<Holder>();
        auto b = locator.get<Holder>();
        QVERIFY(a.get() != b.get());
        QCOMPARE(a->store.get(), b->store.get());
        QCOMPARE(Store::made, 1);
    }

    void unregisteredLookupIsAnError() {
        ServiceLocator locator;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, locator.get<Store>());
    }

    void resetAndRegisterAgainMakesNewSingletons() {
        ServiceLocator locator;
        // Resets before registering, so the same steps serve for the first filling and for a
        // repeated one.
        const auto fill = [&locator] {
            locator.reset();
            locator.registerLazySingleton<Store>([] { return std::make_shared<Store>(); });
        };
        fill();
        auto before = locator.get<Store>();
        fill();
        QCOMPARE(locator.size(), 1u);
        // Still 1: registering again builds nothing, and the second Store appears only at the next
        // lookup.
        QCOMPARE(Store::made, 1);
        auto after = locator.get<Store>();
        QCOMPARE(Store::made, 2);
        // before still owns the old Store, so the two addresses cannot coincide by reuse.
        QVERIFY(before.get() != after.get());
    }
};

QTEST_GUILESS_MAIN(TestServiceLocator)
#include "test_service_locator.moc"
