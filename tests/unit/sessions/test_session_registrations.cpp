/*
 * Checks the lifetimes behind the sl lookups after setupInjection: the service types come back as
 * one shared object, while each lookup of a state holder gives a new one.
 */
#include "bloc/auth/auth_bloc.h"
#include "bloc/login/login_cubit.h"
#include "config/injection.h"
#include "services/api_client.h"

#include <QTest>

class TestSessionRegistrations : public QObject {
    Q_OBJECT
private slots:
    void singletonsAreSharedAndHoldersAreNew() {
        setupInjection();
        const auto api = sl.get<ApiClient>();
        QCOMPARE(sl.get<ApiClient>(), api);
        QCOMPARE(sl.get<TokenStorage>(), sl.get<TokenStorage>());
        QCOMPARE(sl.get<TokenRefresher>(), sl.get<TokenRefresher>());
        QCOMPARE(sl.get<SessionRefreshScheduler>(), sl.get<SessionRefreshScheduler>());
        QCOMPARE(sl.get<AuthService>(), sl.get<AuthService>());

        const auto first = sl.get<AuthBloc>();
        const auto second = sl.get<AuthBloc>();
        QVERIFY(first != second);
        // A new holder begins in its initial state, AuthUnknown here and LoginInitial below, so
        // nothing carries over from an earlier lookup.
        QCOMPARE(first->projection(), QVariantMap({{"kind", "AuthUnknown"}}));
        const auto login = sl.get<LoginCubit>();
        QVERIFY(login != sl.get<LoginCubit>());
        QCOMPARE(login->state(), LoginState(LoginInitial{}));

        // A second setup starts from nothing: new singletons at the next lookup.
        setupInjection();
        // api was taken before the second setup, so getting it back here would mean that the old
        // registrations had survived.
        QVERIFY(sl.get<ApiClient>() != api);
    }
};

QTEST_GUILESS_MAIN(TestSessionRegistrations)
#include "test_session_registrations.moc"
