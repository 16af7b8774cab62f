/*
 * Checks what setupInjection registers: the service resolves to one shared object, while repeated
 * requests for a cubit give different objects that begin in their initial state.
 */
#include "bloc/register/register_cubit.h"
#include "bloc/register/register_link_cubit.h"
#include "config/injection.h"
#include "services/register_service.h"

#include <QTest>

class TestRegisterRegistrations : public QObject {
    Q_OBJECT
private slots:
    void serviceIsSharedAndHoldersAreNew() {
        setupInjection();
        const auto service = sl.get<RegisterService>();
        QCOMPARE(sl.get<RegisterService>(), service);

        const auto intro = sl.get<RegisterLinkCubit>();
        // The first object is still held while the second is made, so a reused address cannot
        // confuse the comparison.
        QVERIFY(intro != sl.get<RegisterLinkCubit>());
        QCOMPARE(intro->projection(), QVariantMap({{"kind", "RegisterLinkInitial"}}));

        const auto form = sl.get<RegisterCubit>();
        QVERIFY(form != sl.get<RegisterCubit>());
        QCOMPARE(form->state(), RegisterState(RegisterInitial{}));
    }
};

QTEST_GUILESS_MAIN(TestRegisterRegistrations)
#include "test_register_registrations.moc"
