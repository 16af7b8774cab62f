// AuthBloc and LoginCubit over HTTPS with the real Secret Service; the splash time and the
// scheduler run on a fake clock.
#include "bloc/auth/auth_bloc.h"
#include "bloc/login/login_cubit.h"
#include "constants.h"
#include "fake_clock.h"
#include "log_capture.h"
#include "session_backend.h"
#include "session_chain.h"
#include "state_recorder.h"
#include "task_runner.h"

#include <QJsonObject>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The message that comes with AuthUnauthenticated when the session was ended from outside. A
// logout or a start without a session gives the same state without a message.
const QString sessionEnded = QStringLiteral("انتهت الجلسة، سجّل الدخول مجدداً");

} // namespace

// One HTTPS server serves all tests, while the clock, session chain, scheduler, service and bloc
// are built anew for each. A login runs through LoginCubit, which has the service fetch and store
// the token pair. The test then hands the pair to the bloc as AuthLoggedIn, and the bloc starts
// the scheduler.
class TestAuthBloc : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        server = TestHttpsServer::startAsDefaultBackend();
        QVERIFY(server->isListening());
    }
    void init() {
        server->clearScript();
        server->clearRequests();
        backend = std::make_unique<SessionBackend>(*server);
        build();
        // The Secret Service keeps its entries beyond the life of these objects, so a pair from an
        // earlier test would still be there. It can be cleared only after build(), which creates
        // the storage object.
        runTask(chain->storage->clear());
    }
    // The bloc goes first because it uses the service and the scheduler, then the session chain
    // under them. The clock goes last because the others were built with a reference to it.
    void cleanup() {
        bloc.reset();
        service.reset();
        scheduler.reset();
        chain.reset();
        clock.reset();
        // One test points the default address at a closed port. Without this line the next one
        // would inherit it.
        HttpClientSettings::defaults().baseUrl = server->url();
    }

    void startRestoresTheStoredSession_data() {
        QTest::addColumn<int>("issuedHoursAgo"); // -1: nothing stored
        QTest::addColumn<int>("lifetimeHours");
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<bool>("pairKept");
        QTest::newRow("nothing stored") << -1 << 0 << false << false;
        // Issued 192 hours ago with a lifetime of 192 hours. The age is past the 168 hours of
        // seven days, so the refresh token is dead too and the pair is deleted.
        QTest::newRow("issued 8 days ago") << 8 * 24 << 8 * 24 << false << false;
        // Issued 48 hours ago with a lifetime of 47, so the access token ran out an hour ago. The
        // refresh token is still good, and that is enough to count as signed in.
        QTest::newRow("access expired an hour ago, issued 2 days ago")
            << 2 * 24 << 2 * 24 - 1 << true << true;
    }
    void startRestoresTheStoredSession() {
        QFETCH(int, issuedHoursAgo);
        QFETCH(int, lifetimeHours);
        QFETCH(bool, authenticated);
        QFETCH(bool, pairKept);
        if (issuedHoursAgo >= 0)
            store(
                backend->issue(clock->now().addSecs(-issuedHoursAgo * 3600), lifetimeHours * 3600));
        auto seen = record(*bloc);
        LogCapture log;
        bloc->start();
        // This wait is in real time and leaves the fake clock where it is. It proves that the
        // splash time holds the state back, not a slow store.
        QTest::qWait(100); // the store has answered long ago; the splash time has not passed
        // 1499 ms plus 1 ms make the 1500 ms of the splash time. Nothing may be published a
        // millisecond early.
        clock->advance(1499ms);
        QCOMPARE(bloc->state(), AuthState(AuthUnknown{}));
        QVERIFY(seen->empty());
        clock->advance(1ms);
        QTRY_COMPARE(seen->size(), 1u);
        if (authenticated)
            QCOMPARE(seen->front(), AuthState(AuthAuthenticated{}));
        else
            QCOMPARE(seen->front(), AuthState(AuthUnauthenticated{}));
        QCOMPARE(scheduler->isRunning(), authenticated);
        QCOMPARE(stored().has_value(), pairKept);
        QVERIFY(log.contains(authenticated ? "AuthBloc: 🔐 session restored"
                                           : "AuthBloc: 🔓 no saved session"));
        // The clearing is logged only for a pair older than 168 hours: for 192, but not for 48 and
        // not for the -1 of the empty store.
        QCOMPARE(log.contains("AuthService: stored refresh token expired → clearing"),
                 issuedHoursAgo > 7 * 24);
    }

    // The name is trimmed by the same rule as the form's field check, so a name the form
    // accepts is the name the backend gets.
    void loginSendsTrimmedNameAndStoresThePair_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("spaces and a tab") << "  "
                                          << " \t";
        // QString::trimmed() does not take U+FEFF for a space, so this row fails if the name is
        // trimmed with that alone. The mark stands at the outer ends, so the spaces inside it come
        // off only once it is gone.
        QTest::newRow("byte-order mark, no-break and em spaces")
            << QString(QChar(0xFEFF)) + QChar(0x00A0) << QString(QChar(0x2003)) + QChar(0xFEFF);
    }
    void loginSendsTrimmedNameAndStoresThePair() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        LoginCubit login(service);
        auto seen = record(login);
        runTask(login.submit(before + SessionBackend::username + after, SessionBackend::password));
        QCOMPARE(seen->size(), 2u);
        QCOMPARE(seen->front(), LoginState(LoginSubmitting{}));
        const auto* success = std::get_if<LoginSuccess>(&login.state());
        QVERIFY(success);
        // The pair in the success state and the stored one must be the same, because the bloc
        // continues with the first and a later start with the second.
        QCOMPARE(stored(), success->tokens);
        const QJsonObject body = server->lastRequest().json().toObject();
        QCOMPARE(body.value("username").toString(), SessionBackend::username);
        QCOMPARE(body.value("password").toString(), SessionBackend::password); // as typed
        QVERIFY(!server->lastRequest().header("Authorization"));
        // Handed over from holder to holder, as the login presenter does.
        bloc->add(AuthLoggedIn{success->tokens});
        // The state is compared right after add(), without waiting. The bloc was never started
        // here, so a login is also accepted while the state is still unknown.
        QCOMPARE(bloc->state(), AuthState(AuthAuthenticated{}));
        QVERIFY(scheduler->isRunning());
    }

    void failedLoginShowsTheMessageAndStoresNothing() {
        LoginCubit login(service);
        LogCapture log;
        runTask(login.submit(SessionBackend::username, "wrong"));
        QCOMPARE(login.state(), LoginState(LoginFailure{"اسم المستخدم أو كلمة المرور غير صحيحة"}));
        QVERIFY(log.contains("LoginCubit: ❌ login failed: ServerException(401 LOGIN_INVALID)"));
        // Read from the store itself and not from the service, so a pair written by mistake would
        // be found.
        QCOMPARE(stored(), std::nullopt);
        QCOMPARE(bloc->state(), AuthState(AuthUnknown{})); // the auth state is untouched
        // A later submit is accepted again.
        runTask(login.submit(SessionBackend::username, SessionBackend::password));
        QVERIFY(std::holds_alternative<LoginSuccess>(login.state()));
    }

    void secondPressWhileLoggingInIsIgnored() {
        LoginCubit login(service);
        // The task is kept and not awaited, so the cubit is still submitting when the second press
        // arrives. The backend's call counter then shows that only one login was sent.
        auto first = login.submit(SessionBackend::username, SessionBackend::password);
        runTask(login.submit(SessionBackend::username, SessionBackend::password));
        runTask(std::move(first));
        QCOMPARE(backend->loginCalls, 1);
        QVERIFY(std::holds_alternative<LoginSuccess>(login.state()));
    }

    // The sign-in needs a working backend, so the address is switched only afterwards. The
    // services are then rebuilt to use it. The pair outlives the rebuild in the Secret Service and
    // is read back from there for the new bloc.
    void logoutWithUnreachableBackendStillSignsOut() {
        signIn();
        HttpClientSettings::defaults().baseUrl =
            QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(TestHttpsServer::closedPort()));
        build(); // services that talk to a backend that is down
        bloc->add(AuthLoggedIn{*stored()});
        QVERIFY(scheduler->isRunning());
        auto seen = record(*bloc);
        LogCapture log;
        bloc->requestLogout();
        QCOMPARE(bloc->state(), AuthState(AuthLoggingOut{}));
        QVERIFY(!scheduler->isRunning()); // stopped as soon as logout begins
        // Logging out is published at once, but the signed-out state comes only after the request
        // has failed, so the test has to wait for it.
        QTRY_COMPARE(seen->size(), 2u);
        QCOMPARE(seen->back(), AuthState(AuthUnauthenticated{}));
        QVERIFY(log.contains(
            "AuthService: ⚠️ server logout failed, clearing locally anyway: NetworkException"));
        QCOMPARE(stored(), std::nullopt);
    }

    void logoutOnTheServer() {
        signIn();
        auto seen = record(*bloc);
        bloc->requestLogout();
        bloc->requestLogout(); // ignored while logging out
        QTRY_COMPARE(seen->size(), 2u);
        QCOMPARE(*seen, (std::vector<AuthState>{AuthLoggingOut{}, AuthUnauthenticated{}}));
        QCOMPARE(backend->logoutCalls, 1);
        // The server can match the logout to a session only by this token, so it has to be sent
        // before the local pair is deleted.
        QCOMPARE(server->lastRequest().header("Authorization"), "Bearer " + loggedInAccess);
        QCOMPARE(stored(), std::nullopt);
        // Nothing stored: a second logout calls nobody.
        LogCapture log;
        // Goes to the service directly, because the bloc is already signed out.
        runTask(service->logout());
        QVERIFY(log.contains("AuthService: no stored session; nothing to log out"));
        QCOMPARE(backend->logoutCalls, 1);
    }

    void twoExpiryNotificationsGiveOneSignedOutState() {
        signIn();
        auto seen = record(*bloc);
        runTask(chain->refresher->endSession());
        // The second notification finds the session already over. It must not publish again, or
        // the message could be shown twice.
        runTask(chain->refresher->endSession());
        QCOMPARE(*seen, (std::vector<AuthState>{AuthUnauthenticated{sessionEnded}}));
        QCOMPARE(bloc->state(), AuthState(AuthUnauthenticated{sessionEnded}));
        QVERIFY(!scheduler->isRunning());
    }

    void expiryDuringLogoutLetsTheLogoutFinish() {
        signIn();
        // The slow answer keeps the logout request open long enough for the expiry to arrive in
        // the middle of it.
        backend->delay = 1s;
        auto seen = record(*bloc);
        bloc->requestLogout();
        // The target count is taken before the logout reaches the server, so this returns once
        // that request has come in. Only then is the session ended.
        QVERIFY(server->waitForRequests(server->requestCount() + 1));
        runTask(chain->refresher->endSession());
        QTRY_COMPARE(seen->size(), 2u);
        // The last state has no message: a user who asked to sign out is not told that the session
        // expired.
        QCOMPARE(*seen, (std::vector<AuthState>{AuthLoggingOut{}, AuthUnauthenticated{}}));
    }

    void closeStopsTheSchedulerAndTheSubscription() {
        signIn();
        auto seen = record(*bloc);
        bloc->close();
        QVERIFY(!scheduler->isRunning());
        // The refresher lives on after close() and still announces the end of the session, but the
        // bloc no longer listens. Closing publishes no state of its own either.
        runTask(chain->refresher->endSession());
        QVERIFY(seen->empty());
    }

private:
    // Also called in the middle of a test to get services for a changed address. Each object takes
    // those made before it: the chain needs the clock, the scheduler and the service need the
    // chain, and the bloc needs both of them.
    void build() {
        bloc.reset();
        clock = std::make_unique<FakeClock>(QDateTime::currentDateTime());
        chain = std::make_unique<SessionChain>(*clock);
        scheduler =
            std::make_shared<SessionRefreshScheduler>(chain->refresher, chain->storage, *clock);
        service =
            std::make_shared<AuthService>(chain->api, chain->storage, chain->refresher, *clock);
        bloc = std::make_unique<AuthBloc>(service, scheduler, *clock);
    }
    // Signs in through the login form and hands the result to the bloc.
    void signIn() {
        LoginCubit login(service);
        runTask(login.submit(SessionBackend::username, SessionBackend::password));
        QVERIFY(std::holds_alternative<LoginSuccess>(login.state()));
        // Kept as bytes, so that the logout test can compare it with the header even after the
        // pair has been deleted.
        loggedInAccess = backend->access.toUtf8();
        // Handed over from holder to holder, as the login presenter does.
        bloc->add(AuthLoggedIn{std::get<LoginSuccess>(login.state()).tokens});
        QCOMPARE(bloc->state(), AuthState(AuthAuthenticated{}));
    }
    void store(const AuthTokens& tokens) { runTask(chain->storage->write(tokens)); }
    // Asks the storage and not the service, so the tests see what is really kept. The result is
    // nullopt when nothing is stored.
    std::optional<AuthTokens> stored() { return runTask(chain->storage->read()); }

    std::unique_ptr<TestHttpsServer> server;
    std::unique_ptr<SessionBackend> backend;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<SessionChain> chain;
    std::shared_ptr<SessionRefreshScheduler> scheduler;
    std::shared_ptr<AuthService> service;
    std::unique_ptr<AuthBloc> bloc;
    QByteArray loggedInAccess;
};

QTEST_GUILESS_MAIN(TestAuthBloc)
#include "test_auth_bloc.moc"
