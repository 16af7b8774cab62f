// 200 concurrent authorized requests against the loopback server, which answers each after
// 50 ms: once with a valid access token, once with an expired one. Prints the number of refresh
// exchanges of the expired burst and its wall time over the valid burst's.
#include "constants.h"
#include "memory_secure_store.h"
#include "services/api_client.h"
#include "services/auth_interceptor.h"
#include "services/token_refresher.h"
#include "services/token_storage.h"
#include "task_runner.h"
#include "test_https_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int burstSize = 200;
constexpr auto answerDelay = 50ms;
// An odd count, so the middle element median() picks after sorting is a measured time.
constexpr int rounds = 3;

// The backend's side: one current pair, rotated by each refresh.
struct Backend {
    // Both handlers capture `this`, so a Backend has to stay at its address for as long as
    // requests can reach the server.
    explicit Backend(TestHttpsServer& server) {
        server.route("GET", ApiConstants::me, [this](const RecordedRequest& request) {
            // The header is compared with the token current at this moment, so a refresh turns
            // away the previous token at once.
            const bool authorized = request.header("Authorization") == "Bearer " + access;
            return (authorized ? ScriptedAnswer::envelope(200, "ok", QJsonObject{{"id", 1}})
                               : ScriptedAnswer::envelope(
                                     401, "refused", QJsonObject{{"error_code", "AUTH_INVALID"}}))
                .after(answerDelay);
        });
        server.route("POST", ApiConstants::refresh, [this](const RecordedRequest&) {
            ++refreshCalls;
            // Counting first makes the first refresh hand out access-1, which differs from the
            // initial access-0.
            access = "access-" + QByteArray::number(refreshCalls);
            return ScriptedAnswer::envelope(200, "ok",
                                            QJsonObject{{"access_token", QString(access)},
                                                        {"refresh_token", "refresh"},
                                                        {"expires_in", 1800}})
                .after(answerDelay);
        });
    }
    QByteArray access = "access-0";
    // Runs on across bursts and is not reset; main() takes the difference around a burst.
    int refreshCalls = 0;
};

// One burst through a fresh client chain (fresh connections, as both runs get); returns the
// wall time in milliseconds, or -1 when a request failed.
double burst(Backend& backend, bool expired) {
    auto storage = std::make_shared<TokenStorage>(std::make_shared<MemorySecureStore>());
    // Issued 3600 s ago with a lifetime of 1800 s, the pair ran out 1800 s ago by the client's
    // clock. The backend would still accept its text, so the burst's first refresh has to come
    // from the client judging the token's age.
    const QDateTime issuedAt = QDateTime::currentDateTime().addSecs(expired ? -3600 : 0);
    runTask(storage->write(AuthTokens(QString(backend.access), "refresh", 1800, issuedAt)));
    auto refresher = std::make_shared<TokenRefresher>(storage);
    ApiClient api(std::make_shared<AuthInterceptor>(refresher, storage));

    // Started after the store is filled and the client built, so that setup stays out of the
    // measured time.
    QElapsedTimer clock;
    clock.start();
    std::vector<QCoro::Task<ApiResponse>> calls;
    calls.reserve(burstSize);
    // QCoro tasks start when created, so the whole burst is under way before the first result is
    // awaited.
    for (int i = 0; i < burstSize; ++i)
        calls.push_back(api.get(ApiConstants::me));
    bool allSucceeded = true;
    for (auto& call : calls) {
        try {
            // runTask stands left of `&&` so that it is not short-circuited: after a failure the
            // remaining calls are still awaited, while `api` is alive.
            allSucceeded = runTask(std::move(call), 120s).code() == 200 && allSucceeded;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "request failed: %s\n", e.what());
            allSucceeded = false;
        }
    }
    // A duration cannot be negative, which leaves -1 free to mark a failed burst.
    return allSucceeded ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; three
// values give index 1.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));

    HttpClientSettings::defaults().extraCaCertificates = TestHttpsServer::sharedCaCertificates();
    TestHttpsServer server;
    if (!server.isListening()) {
        std::fprintf(stderr, "refresh_burst: the loopback server does not listen\n");
        return 1;
    }
    // Has to precede the first burst, since burst() gives its ApiClient no address of its own.
    HttpClientSettings::defaults().baseUrl = server.url();
    Backend backend(server);

    burst(backend, false); // warm-up: TLS back end, first connections

    std::vector<double> valid;
    std::vector<double> expired;
    int refreshCalls = 0;
    for (int round = 0; round < rounds; ++round) {
        valid.push_back(burst(backend, false));
        const int before = backend.refreshCalls;
        expired.push_back(burst(backend, true));
        // Keeps the worst round rather than the median: differences of 1, 1 and 2 are reported as
        // 2, so one round with an extra refresh shows.
        refreshCalls = std::max(refreshCalls, backend.refreshCalls - before);
    }
    // Checked before the medians, which could hide a failure: -1, 60 and 62 would sort to a
    // plausible 60.
    if (std::any_of(valid.begin(), valid.end(), [](double t) { return t < 0; }) ||
        std::any_of(expired.begin(), expired.end(), [](double t) { return t < 0; })) {
        std::fprintf(stderr, "refresh_burst: requests failed\n");
        return 1;
    }
    const double validMs = median(valid);
    const double expiredMs = median(expired);
    std::fprintf(stderr, "valid burst %.1f ms, expired burst %.1f ms (median of %d)\n", validMs,
                 expiredMs, rounds);
    std::printf("refresh_calls: %d\n", refreshCalls);
    // Valid 60 ms against expired 120 ms prints 2.00. Only the two result lines go to stdout;
    // times and errors go to stderr.
    std::printf("refresh_burst_ratio: %.2f\n", expiredMs / validMs);
    return 0;
}
