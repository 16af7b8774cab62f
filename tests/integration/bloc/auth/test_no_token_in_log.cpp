// Signs in, makes authorized calls, refreshes (before a request, after a 401, by the
// refresher directly, refused) and signs out, capturing every log line of every category, and
// then looks for any token value or the password in what was logged.
#include "bloc/auth/auth_bloc.h"
#include "bloc/login/login_cubit.h"
#include "constants.h"
#include "log_capture.h"
#include "session_backend.h"
#include "session_chain.h"
#include "task_runner.h"

#include <QJsonObject>
#include <QTest>

class TestNoTokenInLog : public QObject {
    Q_OBJECT
private slots:
    void noTokenEverReachesTheLog() {
        LogCapture log;
        const auto server = TestHttpsServer::startAsDefaultBackend();
        QVERIFY(server->isListening());
        SessionBackend backend(*server);
        SessionChain chain;
        runTask(chain.storage->clear());
        auto scheduler = std::make_shared<SessionRefreshScheduler>(chain.refresher, chain.storage);
        auto service = std::make_shared<AuthService>(chain.api, chain.storage, chain.refresher);
        AuthBloc bloc(service, scheduler);

        LoginCubit login(service);
        runTask(login.submit(SessionBackend::username, "wrong password"));
        runTask(login.submit(SessionBackend::username, SessionBackend::password));
        QVERIFY(std::holds_alternative<LoginSuccess>(login.state()));
        bloc.add(AuthLoggedIn{std::get<LoginSuccess>(login.state()).tokens});
        QVERIFY(scheduler->isRunning());

        QCOMPARE(runTask(chain.api->get(ApiConstants::me)).code(), 200);
        backend.accessExpired = true; // 401 AUTH_EXPIRED → refresh → retry
        QCOMPARE(runTask(chain.api->get(ApiConstants::me)).code(), 200);
        // Expiring locally → refresh before the request.
        const AuthTokens current = *runTask(chain.storage->read());
        runTask(chain.storage->write(AuthTokens(current.accessToken(), current.refreshToken(), 10,
                                                QDateTime::currentDateTime())));
        QCOMPARE(runTask(chain.api->get(ApiConstants::me)).code(), 200);
        QVERIFY(runTask(chain.refresher->refresh()));
        QVERIFY(runTask(chain.refresher->refreshIfNeeded()));

        bloc.requestLogout();
        QTRY_COMPARE(bloc.state(), AuthState(AuthUnauthenticated{}));

        // A damaged entry and a refused refresh log their reasons too.
        runTask(chain.storage->write(backend.issue()));
        server->enqueue("POST", ApiConstants::refresh,
                        ScriptedAnswer::envelope(401, "refused with " + backend.refresh,
                                                 QJsonObject{{"error_code", "REFRESH_INVALID"}}));
        QCOMPARE(runTask(chain.refresher->refresh()), std::nullopt);
        QCOMPARE(backend.refreshCalls, 3);

        QVERIFY(log.lines().size() > 20);
        QVERIFY(log.contains("TokenRefresher: ✅ tokens refreshed"));
        QStringList secrets = backend.issuedTokens();
        secrets << SessionBackend::password.trimmed() << "wrong password";
        for (const QString& secret : secrets)
            for (const QString& line : log.lines())
                QVERIFY2(!line.contains(secret), qPrintable("logged: " + line));
    }
};

QTEST_GUILESS_MAIN(TestNoTokenInLog)
#include "test_no_token_in_log.moc"
