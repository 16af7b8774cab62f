// TokenRefresher and AuthInterceptor over real HTTPS against the scripted server, with the
// token pair in the real Secret Service.
#include "constants.h"
#include "services/http/cancel_token.h"
#include "session_backend.h"
#include "session_chain.h"
#include "task_runner.h"
#include "utils/errors/api_exception.h"
#include "utils/errors/error_messages.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// Lets the tables below have a column with the server's answer.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// An error envelope with the code in its data, which is where the client reads error_code from.
ScriptedAnswer refusal(int status, const char* errorCode) {
    return ScriptedAnswer::envelope(status, "refused",
                                    QJsonObject{{"error_code", QString::fromLatin1(errorCode)}});
}

// The call's failure as ServerException; fails the test for anything else.
ServerException serverFailure(QCoro::Task<ApiResponse> call) {
    // Other exception types pass through unchanged, so a network failure shows up as itself in the
    // test output.
    try {
        runTask(std::move(call));
    } catch (const ServerException& e) {
        return e;
    }
    // The function has to return a value, so it can't use QFAIL; an exception ends the test
    // instead.
    throw std::runtime_error("the call did not fail with ServerException");
}

// Ages a pair without waiting: tokens issued 1790 seconds ago with a lifetime of 1800 have 10
// seconds left.
QDateTime secondsAgo(int seconds) {
    return QDateTime::currentDateTime().addSecs(-seconds);
}

} // namespace

// Each test stores a token pair, scripts the server where the default backend answers won't do,
// runs calls through the chain and then checks four things as needed: the requests sent, the
// number of refreshes, the stored pair and the sessionExpired signal.
class TestRequestAuthorization : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        server = TestHttpsServer::startAsDefaultBackend();
        QVERIFY(server->isListening());
    }
    // The keyring keeps its entry between tests, so it is cleared through the new chain. The spy
    // comes last because it watches that chain's refresher; a test that builds another chain and
    // wants the signal has to make a new spy too.
    void init() {
        server->clearScript();
        server->clearRequests();
        backend = std::make_unique<SessionBackend>(*server);
        chain = std::make_unique<SessionChain>();
        runTask(chain->storage->clear());
        expired =
            std::make_unique<QSignalSpy>(chain->refresher.get(), &TokenRefresher::sessionExpired);
    }

    void burstWithExpiringTokenMakesOneRefresh() {
        store(backend->issue(secondsAgo(1790))); // 10 s left: inside the 30 s margin
        const QString old = backend->access;
        std::vector<QCoro::Task<ApiResponse>> calls;
        // A QCoro task starts running when it is created, so the twenty requests are under way
        // together before the first one is waited for.
        for (int i = 0; i < 20; ++i)
            calls.push_back(chain->api->get(ApiConstants::me));
        for (auto& call : calls)
            QCOMPARE(runTask(std::move(call)).code(), 200);

        QCOMPARE(backend->refreshCalls, 1);
        QVERIFY(backend->access != old);
        QCOMPARE(requestsTo(ApiConstants::me).size(), 20);
        // The new token is on each request, so none of them left with the old one while the
        // refresh was running.
        for (const auto& request : requestsTo(ApiConstants::me))
            QCOMPARE(request.header("Authorization"), "Bearer " + backend->access.toUtf8());
        QCOMPARE(stored()->accessToken(), backend->access);
        QCOMPARE(expired->count(), 0);
    }

    void burstOfExpired401sMakesOneRefresh() {
        store(backend->issue());
        backend->accessExpired = true; // the backend expired the token before the client did
        // Slow answers keep the requests overlapping, so the callers run into the expired token
        // together.
        backend->delay = 200ms;
        std::vector<QCoro::Task<ApiResponse>> calls;
        for (int i = 0; i < 8; ++i)
            calls.push_back(chain->api->get(ApiConstants::me));
        for (auto& call : calls)
            QCOMPARE(runTask(std::move(call)).code(), 200);
        QCOMPARE(backend->refreshCalls, 1);
        const auto sent = requestsTo(ApiConstants::me);
        QCOMPARE(sent.size(), 16); // each sent twice, the second time with the new token
        // Half of the sixteen carry the new token: the eight retries. The other eight are the
        // first attempts with the old one.
        QCOMPARE(std::count_if(sent.begin(), sent.end(),
                               [this](const RecordedRequest& r) {
                                   return r.header("Authorization") ==
                                          "Bearer " + backend->access.toUtf8();
                               }),
                 8);
        QCOMPARE(expired->count(), 0);
    }

    void lateAuthInvalidIsRetriedWithTheStoredPair() {
        store(backend->issue());
        // The answer to the old token arrives after another caller has refreshed.
        server->enqueue("GET", ApiConstants::me, refusal(401, "AUTH_INVALID").after(2s));
        auto late = chain->api->get(ApiConstants::me);
        // Makes sure the request has left with the old token before the refresh replaces the pair;
        // otherwise it could pick up the new token and the case would not arise.
        QVERIFY(server->waitForRequests(1));
        const auto refreshed = runTask(chain->refresher->refresh());
        QVERIFY(refreshed);

        // When the late 401 arrives, the stored token is no longer the one that was sent. The
        // refusal therefore says nothing about the current pair, and the request is repeated with
        // it.
        QCOMPARE(runTask(std::move(late)).code(), 200);
        QCOMPARE(backend->refreshCalls, 1); // the other caller's, none for the retry
        const auto sent = requestsTo(ApiConstants::me);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.last().header("Authorization"),
                 "Bearer " + refreshed->accessToken().toUtf8());
        QCOMPARE(stored(), refreshed);
        QCOMPARE(expired->count(), 0);
    }

    void authExpiredWithRefreshInvalidEndsTheSession() {
        store(backend->issue());
        backend->accessExpired = true;
        // Queued answers go before the backend's own, so the refresh that follows the 401 is
        // refused.
        server->enqueue("POST", ApiConstants::refresh, refusal(401, "REFRESH_INVALID"));

        const ServerException failure = serverFailure(chain->api->get(ApiConstants::me));
        QCOMPARE(failure.code(), 401);
        QCOMPARE(failure.errorCode(), "AUTH_EXPIRED"); // the first 401, not the refresh's
        QCOMPARE(requestsTo(ApiConstants::refresh).size(), 1);
        // With no new token there is nothing to retry with, so the request is sent once and its
        // own failure is returned.
        QCOMPARE(requestsTo(ApiConstants::me).size(), 1);
        QCOMPARE(stored(), std::nullopt);
        QCOMPARE(expired->count(), 1);
    }

    void refreshTimingOutFailsTheRequestUnsentAndKeepsTheSession() {
        HttpClientSettings quick = HttpClientSettings::defaults();
        quick.receiveTimeout = 300ms;
        // The short receive timeout needs its own chain. The spy is renewed with it, since the old
        // one watched the refresher that is now gone.
        chain = std::make_unique<SessionChain>(Clock::system(), quick);
        expired =
            std::make_unique<QSignalSpy>(chain->refresher.get(), &TokenRefresher::sessionExpired);
        const AuthTokens expiring = backend->issue(secondsAgo(1790));
        store(expiring);
        // The refresh is never answered and ends at the 300 ms timeout. That says nothing about
        // whether the refresh token is still good, so the pair is kept and no signal is sent.
        server->enqueue("POST", ApiConstants::refresh, ScriptedAnswer::noAnswer());

        const ServerException failure = serverFailure(chain->api->get(ApiConstants::me));
        // This 401 is made on the client, as the count of zero requests below shows. The user is
        // told that the session ended and to sign in again.
        QCOMPARE(failure.toString(), "ServerException(401 AUTH_INVALID): Session ended");
        QCOMPARE(ErrorMessages::of(failure), "انتهت الجلسة، سجّل الدخول مجدداً");
        QCOMPARE(requestsTo(ApiConstants::me).size(), 0);
        QCOMPARE(stored(), expiring);
        QCOMPARE(expired->count(), 0);
    }

    void retriedRequestFailingAgain_data() {
        QTest::addColumn<ScriptedAnswer>("second");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("sessionKept");
        // A second 401 on a fresh token ends the session with either code. A 403 or a 500 is not
        // about the token, so the session stays.
        QTest::newRow("401 AUTH_EXPIRED") << refusal(401, "AUTH_EXPIRED") << 401 << false;
        QTest::newRow("401 AUTH_INVALID") << refusal(401, "AUTH_INVALID") << 401 << false;
        QTest::newRow("403") << refusal(403, "SERVER_NOT_ENTITLED") << 403 << true;
        QTest::newRow("500") << ScriptedAnswer::envelope(500, "boom") << 500 << true;
    }
    void retriedRequestFailingAgain() {
        QFETCH(ScriptedAnswer, second);
        QFETCH(int, code);
        QFETCH(bool, sessionKept);
        store(backend->issue());
        // The two answers are used in order: the first makes the client refresh, the second meets
        // the retry.
        server->enqueue("GET", ApiConstants::me, refusal(401, "AUTH_EXPIRED"));
        server->enqueue("GET", ApiConstants::me, second);

        const ServerException failure = serverFailure(chain->api->get(ApiConstants::me));
        QCOMPARE(failure.code(), code); // the retry's failure, not the first one
        QCOMPARE(backend->refreshCalls, 1);
        const auto sent = requestsTo(ApiConstants::me);
        QCOMPARE(sent.size(), 2); // sent at most twice
        QCOMPARE(sent.last().header("Authorization"), "Bearer " + backend->access.toUtf8());
        QCOMPARE(stored().has_value(), sessionKept);
        QCOMPARE(expired->count(), sessionKept ? 0 : 1);
    }

    void authInvalidForTheCurrentTokenEndsTheSession() {
        // The backend doesn't know this token, and it is still the stored one when the refusal
        // comes back. That is the difference from the late refusal above: no refresh and no retry,
        // the session ends at once.
        store(AuthTokens("unknown-to-the-backend", "R", 1800, QDateTime::currentDateTime()));
        const ServerException failure = serverFailure(chain->api->get(ApiConstants::me));
        QCOMPARE(failure.errorCode(), "AUTH_INVALID");
        QCOMPARE(requestsTo(ApiConstants::me).size(), 1);
        QCOMPARE(backend->refreshCalls, 0);
        QCOMPARE(stored(), std::nullopt);
        QCOMPARE(expired->count(), 1);
    }

    void requestWithoutSessionNeverCarriesAuthorization() {
        store(backend->issue(secondsAgo(1790))); // expiring, yet nothing refreshes for it
        server->enqueue("POST", ApiConstants::login, refusal(401, "AUTH_EXPIRED"));
        // Turns off both halves of the handling: no token is added or refreshed beforehand, and a
        // 401 starts no refresh afterwards.
        const ApiCallOptions withoutSession{.requiresAuth = false};
        const ServerException failure = serverFailure(
            chain->api->post(ApiConstants::login, QJsonObject{{"username", "u"}, {"password", "p"}},
                             withoutSession));
        QCOMPARE(failure.errorCode(), "AUTH_EXPIRED"); // passed on untouched
        // The queued refusal has been used up, so this second login is answered by the backend
        // itself.
        QCOMPARE(runTask(chain->api->post(ApiConstants::login,
                                          QJsonObject{{"username", SessionBackend::username},
                                                      {"password", SessionBackend::password}},
                                          withoutSession))
                     .code(),
                 200);
        const auto sent = requestsTo(ApiConstants::login);
        QCOMPARE(sent.size(), 2);
        for (const auto& request : sent)
            QVERIFY(!request.header("Authorization"));
        QCOMPARE(backend->refreshCalls, 0);
        QCOMPARE(expired->count(), 0);
    }

    void noStoredPairSendsWithoutAuthorization() {
        // The store was cleared before the test. The request still goes out, and the refusal is
        // the backend's.
        const ServerException failure = serverFailure(chain->api->get(ApiConstants::me));
        QCOMPARE(failure.errorCode(), "AUTH_MISSING");
        QVERIFY(!server->lastRequest().header("Authorization"));
        // With nothing stored there is nothing to exchange: the result is empty, no request is
        // made and nobody is told that a session ended.
        QCOMPARE(runTask(chain->refresher->refresh()), std::nullopt);
        QCOMPARE(backend->refreshCalls, 0);
        QCOMPARE(expired->count(), 0);
    }

    void refreshOutcomes_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("notified");
        // The one row that ends the session. In the others the server either answered 200 with a
        // body that can't be used or failed for another reason, so the old pair stays for a later
        // attempt.
        QTest::newRow("REFRESH_INVALID") << refusal(401, "REFRESH_INVALID") << false << true;
        QTest::newRow("success without envelope")
            << ScriptedAnswer::text(200, "OK") << true << false;
        QTest::newRow("envelope without token object")
            << ScriptedAnswer::envelope(200, "ok", QJsonObject{{"access_token", "A"}}) << true
            << false;
        QTest::newRow("data not an object")
            << ScriptedAnswer::envelope(200, "ok", QJsonValue("x")) << true << false;
        QTest::newRow("500") << ScriptedAnswer::envelope(500, "boom") << true << false;
        QTest::newRow("other 401 code") << refusal(401, "AUTH_INVALID") << true << false;
    }
    void refreshOutcomes() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(bool, kept);
        QFETCH(bool, notified);
        const AuthTokens pair = backend->issue();
        store(pair);
        server->enqueue("POST", ApiConstants::refresh, answer);
        // The result is empty for every row; what differs is whether the pair survives and whether
        // the signal is sent.
        QCOMPARE(runTask(chain->refresher->refresh()), std::nullopt);
        QCOMPARE(stored(), kept ? std::optional(pair) : std::nullopt);
        QCOMPARE(expired->count(), notified ? 1 : 0);
    }

    void refreshTokenOlderThanSevenDaysEndsTheSessionLocally() {
        // Eight days is past the limit of seven, so the refresher doesn't ask the server. The pair
        // is removed and the signal sent, as after a REFRESH_INVALID.
        store(backend->issue(QDateTime::currentDateTime().addDays(-8)));
        QCOMPARE(runTask(chain->refresher->refresh()), std::nullopt);
        QCOMPARE(requestsTo(ApiConstants::refresh).size(), 0);
        QCOMPARE(stored(), std::nullopt);
        QCOMPARE(expired->count(), 1);
    }

    void refreshIfNeeded_data() {
        QTest::addColumn<int>("secondsLeft");
        QTest::addColumn<int>("refreshCalls");
        // The limit of refreshIfNeeded lies somewhere between these two rows. It is wider than the
        // 30 seconds a request uses, since 90 seconds left already leads to a refresh.
        QTest::newRow("10 minutes left") << 600 << 0;
        QTest::newRow("90 seconds left") << 90 << 1;
    }
    void refreshIfNeeded() {
        QFETCH(int, secondsLeft);
        QFETCH(int, refreshCalls);
        // With a lifetime of 1800 seconds, 600 left means issued 1200 seconds ago, and 90 left
        // means 1710.
        const AuthTokens pair = backend->issue(secondsAgo(1800 - secondsLeft));
        store(pair);
        const auto result = runTask(chain->refresher->refreshIfNeeded());
        // The caller gets a pair either way: the stored one when it still has time, otherwise the
        // new one.
        QVERIFY(result);
        QCOMPARE(backend->refreshCalls, refreshCalls);
        QCOMPARE(result->accessToken(), backend->access);
        QCOMPARE(stored(), result);
    }

    void refreshFinishingAfterLogoutDoesNotBringTheSessionBack() {
        store(backend->issue());
        // Keeps the exchange open long enough for the clear to happen in the middle of it.
        backend->refreshDelay = 1s;
        auto refreshing = chain->refresher->refresh();
        QVERIFY(server->waitForRequests(1));
        runTask(chain->storage->clear()); // a logout while the exchange runs
        // The exchange itself may succeed, but its pair is dropped because the session it belonged
        // to is no longer stored.
        QCOMPARE(runTask(std::move(refreshing)), std::nullopt);
        QCOMPARE(stored(), std::nullopt);
    }

    // A sign-out whose clear starts while the refresh checks the store before writing the
    // new pair: the clear lands after the write, so the next start finds no session.
    void signOutDuringTheRefreshesStoreCheckWins() {
        // Wraps the real keychain so that the test can act at the moment of a read, which fixes
        // the order of events without any sleeping.
        auto keychain = std::make_shared<ObservedStore>(std::make_shared<KeychainSecureStore>());
        chain = std::make_unique<SessionChain>(Clock::system(), HttpClientSettings::defaults(),
                                               keychain);
        // Stored before the hook is set, so only the reads made from then on are counted.
        store(backend->issue());
        std::optional<QCoro::Task<void>> signOut;
        int reads = 0;
        keychain->beforeRead = [&] {
            // The refresh's first read, then the exchange, then its check before the write.
            if (++reads == 2)
                signOut.emplace(chain->storage->clear());
        };
        runTask(chain->refresher->refresh());
        // The hook refers to local variables and the chain keeps the store beyond this function.
        // It has to go before stored() reads again.
        keychain->beforeRead = nullptr;
        // Empty if the refresh made fewer than two reads, in which case the overlap this test is
        // about did not happen.
        QVERIFY(signOut);
        runTask(std::move(*signOut));
        QCOMPARE(backend->refreshCalls, 1);
        QCOMPARE(stored(), std::nullopt);
    }

    // The refusal of an old refresh token arrives after a sign-out and a new sign-in: the new
    // session stays and nobody is told that the session ended.
    void staleRefusalLeavesANewerSessionAlone() {
        store(backend->issue());
        const AuthTokens newer("new-access", "new-refresh", 1800, QDateTime::currentDateTime());
        std::optional<QCoro::Task<void>> signIn;
        // The handler runs while the refresh waits for its answer, so the new sign-in starts
        // writing before the refusal is sent.
        server->route("POST", ApiConstants::refresh, [&](const RecordedRequest&) {
            signIn.emplace(chain->storage->write(newer));
            return refusal(401, "REFRESH_INVALID");
        });
        QCOMPARE(runTask(chain->refresher->refresh()), std::nullopt);
        QVERIFY(signIn);
        // Lets the write finish before the store is looked at. The refusal belongs to the old
        // refresh token, so it must neither remove this pair nor send the signal.
        runTask(std::move(*signIn));
        QCOMPARE(stored(), newer);
        QCOMPARE(expired->count(), 0);
    }

    // A request cancelled while it waits behind a refresh fails at once, before the refresh
    // is answered, and is never sent.
    void cancelledRequestLeavesTheQueueAtOnce() {
        store(backend->issue(secondsAgo(1790))); // the first request refreshes first
        backend->refreshDelay = 3s;
        // Remembered so that the check below can tell whether the refresh was answered in the
        // meantime.
        const int answeredBefore = server->answerCount();
        auto first = chain->api->get(ApiConstants::me);
        auto cancel = std::make_shared<CancelToken>();
        const ApiCallOptions cancellable{.cancelToken = cancel};
        // Starts while the first request's refresh is out, so it waits behind that refresh. It has
        // no body.
        auto second = chain->api->post(ApiConstants::logout, std::nullopt, cancellable);
        QVERIFY(server->waitForRequests(1)); // the refresh is out
        cancel->cancel();
        // Stays empty if the call succeeds, which then fails the comparison.
        QString failure;
        try {
            runTask(std::move(second));
        } catch (const NetworkException& e) {
            failure = e.message();
        }
        QCOMPARE(failure, QStringLiteral("Request cancelled"));
        // Had the cancelled request waited for the refresh, the count would be one higher by now.
        QCOMPARE(server->answerCount(), answeredBefore); // the refresh is still unanswered
        // Cancelling the second request leaves the shared refresh alone, so the first one still
        // completes.
        QCOMPARE(runTask(std::move(first)).code(), 200);
        QCOMPARE(requestsTo(ApiConstants::logout).size(), 0);
    }

    void concurrentRefreshCallersShareOneExchange() {
        store(backend->issue());
        backend->refreshDelay = 200ms;
        // The first call starts the exchange at once, and the delay keeps it open while the second
        // joins it.
        auto first = chain->refresher->refresh();
        auto second = chain->refresher->refresh();
        auto third = chain->refresher->refreshIfNeeded(); // 30 minutes left: no refresh
        const auto a = runTask(std::move(first));
        const auto b = runTask(std::move(second));
        QVERIFY(a);
        // Both callers get the same pair from the one exchange.
        QCOMPARE(a, b);
        QCOMPARE(backend->refreshCalls, 1);
        QVERIFY(runTask(std::move(third)));
        // Once finished, a later refresh is a new exchange.
        QVERIFY(runTask(chain->refresher->refresh()));
        // The first exchange is not remembered as an answer for later calls, so the count goes
        // from one to two.
        QCOMPARE(backend->refreshCalls, 2);
    }

private:
    // Both helpers block until the keyring has answered, so the order of the lines in a test is
    // the order of the store operations.
    void store(const AuthTokens& tokens) { runTask(chain->storage->write(tokens)); }
    std::optional<AuthTokens> stored() { return runTask(chain->storage->read()); }
    // Copies the recorded requests for exactly this path in the order they were recorded, so
    // refreshes don't disturb the counts and last() is the retry.
    QList<RecordedRequest> requestsTo(const QString& path) const {
        QList<RecordedRequest> found;
        for (const auto& request : server->requests())
            if (request.path == path)
                found.append(request);
        return found;
    }

    // Members are destroyed in reverse order: the spy, the chain and the backend go before the
    // server that the backend was built on.
    std::unique_ptr<TestHttpsServer> server;
    std::unique_ptr<SessionBackend> backend;
    std::unique_ptr<SessionChain> chain;
    std::unique_ptr<QSignalSpy> expired;
};

QTEST_GUILESS_MAIN(TestRequestAuthorization)
#include "test_request_authorization.moc"
