// The reference backend under a burst of sign-ins: the median time of GET /me/servers while 20
// sign-ins (at the default key-derivation cost) are being answered, over its median when the
// backend is otherwise idle. Both are measured in this run, against the same backend.
//
// Then what a wrong guess costs: a sign-in with an unknown name over one with a wrong password
// for an account whose hash was made at twice today's iteration count (the backend restarted
// with a lower --kdf-iterations). Equal cost keeps the figure near 1.
#include "reference_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr int burstSize = 20;
constexpr int rounds = 3;
constexpr int idleSamples = 30;
constexpr int costPairs = 7;
const QString kPassword = QStringLiteral("Passw0rd!");

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One GET /me/servers through the fixture's own connection; its time in milliseconds.
double timedCatalogue(ReferenceBackend& backend, const QString& token, bool& ok) {
    QElapsedTimer clock;
    clock.start();
    ok = backend.get("/me/servers?protocol=wireguard", token).status == 200 && ok;
    return double(clock.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QJsonArray accounts;
    for (int i = 0; i < burstSize; ++i)
        accounts.append(
            QJsonObject{{"username", QStringLiteral("user%1").arg(i)}, {"password", kPassword}});
    // The default cost (600000 iterations) instead of the fixture's cheap one.
    ReferenceBackend backend(
        {"--kdf-iterations", "600000"},
        {{"accounts", accounts},
         {"servers", QJsonArray{QJsonObject{{"code", "s1"}, {"is_free_server", true}}}}});
    QString error;
    if (!backend.start(error)) {
        std::fprintf(stderr, "backend_login_burst: %s\n", qPrintable(error));
        return 1;
    }
    const QString token = backend.login("user0", kPassword).value("access_token").toString();
    bool ok = !token.isEmpty();

    std::vector<double> idle;
    for (int i = 0; i < idleSamples; ++i)
        idle.push_back(timedCatalogue(backend, token, ok));

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(backend.caFile()));
    const QUrl url(
        QStringLiteral("https://127.0.0.1:%1/api/v1/oauth/zelmora/login").arg(backend.port()));
    std::vector<double> loaded;
    for (int round = 0; round < rounds; ++round) {
        // A manager each, so that every sign-in has its own connection at once.
        std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
        int finished = 0;
        for (int i = 0; i < burstSize; ++i) {
            managers.push_back(std::make_unique<QNetworkAccessManager>());
            QNetworkRequest request(url);
            request.setSslConfiguration(tls);
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            QNetworkReply* reply = managers.back()->post(
                request, QJsonDocument(QJsonObject{{"username", QStringLiteral("user%1").arg(i)},
                                                   {"password", kPassword}})
                             .toJson());
            QObject::connect(reply, &QNetworkReply::finished, [&finished, &ok, reply] {
                ++finished;
                ok =
                    reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 && ok;
            });
        }
        // Sample while the burst lasts (the fixture's call runs the event loop, which also
        // carries the sign-ins).
        while (finished < burstSize)
            loaded.push_back(timedCatalogue(backend, token, ok));
    }
    if (!ok || loaded.empty()) {
        std::fprintf(stderr, "backend_login_burst: a request failed\n%s\n",
                     qPrintable(backend.output().right(2000)));
        return 1;
    }

    // The account "old" hashed at twice the default cost, then a restart at the default.
    backend.stop();
    ReferenceBackend costs(
        {"--kdf-iterations", "1200000"},
        {{"accounts", QJsonArray{QJsonObject{{"username", "old"}, {"password", kPassword}}}}});
    if (!costs.start(error)) {
        std::fprintf(stderr, "backend_login_burst: %s\n", qPrintable(error));
        return 1;
    }
    costs.stop();
    costs.setSeed({});
    costs.setArguments({"--kdf-iterations", "600000", "--login-attempts", "1000",
                        "--login-attempts-per-address", "1000"});
    if (!costs.start(error)) {
        std::fprintf(stderr, "backend_login_burst: %s\n", qPrintable(error));
        return 1;
    }
    std::vector<double> unknown;
    std::vector<double> known;
    for (int i = 0; i < costPairs; ++i) {
        for (const char* name : {"nobody", "old"}) {
            QElapsedTimer clock;
            clock.start();
            const auto reply =
                costs.post("/oauth/zelmora/login", {{"username", name}, {"password", "wrong"}});
            ok = reply.status == 401 && ok;
            (name == QLatin1String("old") ? known : unknown)
                .push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    if (!ok) {
        std::fprintf(stderr, "backend_login_burst: a wrong guess was not refused\n");
        return 1;
    }

    std::printf("backend_login_burst_idle_ms: %.2f\n", median(idle));
    std::printf("backend_login_burst_loaded_ms: %.2f\n", median(loaded));
    std::printf("backend_login_burst_ratio: %.2f\n", median(loaded) / median(idle));
    std::printf("backend_unknown_name_ms: %.1f\n", median(unknown));
    std::printf("backend_old_hash_ms: %.1f\n", median(known));
    std::printf("backend_unknown_name_cost_ratio: %.2f\n", median(unknown) / median(known));
    return 0;
}
