// connect_latency_ratio: the time from a connect request to VpnBloc's VpnConnected, over the
// same account's key provisioning plus a tunnel brought up by hand (wireguard-go, wg setconf,
// address, routes) until its first received byte - against the same backend and server peer.
// Runs in the demo's client namespace (bench/connect_latency starts it through scripts/demo),
// signed in as one account whose password comes on standard input. Medians over the rounds;
// the two sides alternate their order so a busy neighbour weighs on both alike.
//
//   connect_latency_bench --username NAME [--rounds N] [--api-base URL] [--ca-file FILE]
//                         [--tunnel-socket PATH]
#include "hand_tunnel.h"
#include "tunnel_measure.h"
#include "wg_quick_setconf.h"

#include "bloc/login/login_cubit.h"
#include "bloc/vpn/vpn_bloc.h"
#include "config/injection.h"
#include "netns/netns_topology.h"
#include "platform/linux_tunnel_plugin.h"
#include "platform/tunnel_plugin.h"
#include "services/api_client.h"
#include "services/key_service.h"
#include "services/server_service.h"
#include "task_runner.h"
#include "utils/errors/error_messages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSslCertificate>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>

namespace {
using namespace std::chrono_literals;

// The backend's address: the probe's target, reachable only through the tunnel's routes once
// it is up, like the tunnel service's own answer probe.
const QString probeTarget = QStringLiteral("198.51.100.1");

void note(const QString& text) {
    std::cerr << qPrintable(text) << std::endl;
}

// Runs the event loop until `done` holds; false after `timeoutMs`.
bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QCoro::Task<void> signIn(QString username, QString password) {
    const std::shared_ptr<LoginCubit> login = sl.get<LoginCubit>();
    co_await login->submit(username, password);
    if (!std::holds_alternative<LoginSuccess>(login->state())) {
        const auto* failure = std::get_if<LoginFailure>(&login->state());
        throw std::runtime_error(
            "sign-in failed: " +
            (failure ? failure->message : QStringLiteral("no answer")).toStdString());
    }
}

QCoro::Task<ServerInfo> firstFreeWireGuardServer() {
    ServerService servers(sl.get<ApiClient>());
    const QList<ServerInfo> catalogue = co_await servers.listServers();
    for (const ServerInfo& server : catalogue)
        if (server.isFree && server.supportsWireguard)
            co_return server;
    throw std::runtime_error("no free WireGuard server in the catalogue");
}

QCoro::Task<VpnKey> provisionKey(QString serverCode) {
    KeyService keys(sl.get<ApiClient>());
    const VpnKey key = co_await keys.wireGuardKeyFor(serverCode);
    co_return key;
}

// The product's way: connect request to VpnConnected, then back to disconnected.
class OurConnect {
public:
    explicit OurConnect(std::shared_ptr<VpnBloc> bloc) : _bloc(std::move(bloc)) {
        // The moment of the state change itself, not of the next look at it.
        QObject::connect(_bloc.get(), &StateHolder::stateChanged, _bloc.get(), [this] {
            if (_connectedAtNs == 0 && std::holds_alternative<VpnConnected>(_bloc->state()))
                _connectedAtNs = steadyNowNs();
        });
    }

    bool ready() {
        _bloc->start();
        return spinUntil([this] { return std::holds_alternative<VpnDisconnected>(_bloc->state()); },
                         30000);
    }

    std::optional<double> measure(const ServerInfo& server) {
        _connectedAtNs = 0;
        const qint64 started = steadyNowNs();
        _bloc->add(VpnConnectRequested{server});
        if (!spinUntil([this] { return _connectedAtNs != 0; }, 60000)) {
            note("connect_latency_bench: no VpnConnected; state " + vpnStateName(_bloc->state()));
            return std::nullopt;
        }
        const double seconds = double(_connectedAtNs - started) / 1e9;
        _bloc->add(VpnDisconnectRequested{});
        if (!spinUntil([this] { return std::holds_alternative<VpnDisconnected>(_bloc->state()); },
                       30000)) {
            note("connect_latency_bench: the disconnect did not finish");
            return std::nullopt;
        }
        return seconds;
    }

private:
    std::shared_ptr<VpnBloc> _bloc;
    qint64 _connectedAtNs = 0;
};

// The baseline: the same key provisioning, then the tunnel by hand.
std::optional<double> handConnect(const QString& serverCode) {
    const qint64 started = steadyNowNs();
    std::optional<VpnKey> key;
    try {
        key = runTask(provisionKey(serverCode), 60s);
    } catch (...) {
        note("connect_latency_bench: key provisioning failed: " +
             ErrorMessages::of(std::current_exception()));
        return std::nullopt;
    }
    const HandConfig config = handConfigFrom(key->configText);
    key.reset();
    if (config.addresses.isEmpty()) {
        note("connect_latency_bench: the key's configuration has no Address");
        return std::nullopt;
    }
    HandTunnel tunnel;
    // Every IPv4 destination through the tunnel without replacing the default route, as
    // wg-quick does; the endpoint stays reachable over the directly connected link.
    if (!tunnel.up(config.setconfText, config.addresses.first(), "0.0.0.0/1") ||
        !runTool("ip", {"route", "add", "128.0.0.0/1", "dev", HandTunnel::interfaceName}).ok()) {
        note("connect_latency_bench: the hand-made tunnel did not come up");
        return std::nullopt;
    }
    return secondsToFirstReceivedByte(HandTunnel::interfaceName, probeTarget, started, 30000);
}

int measure(const QString& username, const QString& password, int rounds) {
    runTask(signIn(username, password), 60s);
    const ServerInfo server = runTask(firstFreeWireGuardServer(), 60s);
    note("connect_latency_bench: server " + server.code);
    OurConnect ours(sl.get<VpnBloc>());
    if (!ours.ready()) {
        note("connect_latency_bench: the VPN state did not settle after start");
        return 1;
    }
    QList<double> ratios;
    QList<double> ourSeconds;
    QList<double> handSeconds;
    for (int round = 0; round < rounds; ++round) {
        std::optional<double> our;
        std::optional<double> hand;
        if (round % 2 == 0) {
            our = ours.measure(server);
            hand = handConnect(server.code);
        } else {
            hand = handConnect(server.code);
            our = ours.measure(server);
        }
        if (!our || !hand) {
            note(QStringLiteral("connect_latency_bench: a measurement failed in round %1")
                     .arg(round));
            return 1;
        }
        ratios.append(*our / *hand);
        ourSeconds.append(*our);
        handSeconds.append(*hand);
        note(QStringLiteral("round %1: connect %2 ms, by hand %3 ms")
                 .arg(round)
                 .arg(*our * 1000, 0, 'f', 1)
                 .arg(*hand * 1000, 0, 'f', 1));
        spinUntil([] { return false; }, 300); // let the peer's endpoint settle
    }
    std::cout << "connect_latency_ms: " << qRound(median(ourSeconds) * 1000) << std::endl;
    std::cout << "connect_latency_baseline_ms: " << qRound(median(handSeconds) * 1000) << std::endl;
    std::cout << "connect_latency_ratio: " << QString::number(median(ratios), 'f', 2).toStdString()
              << std::endl;
    return 0;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Connect latency against a hand-made tunnel; reads the "
                                     "password from standard input.");
    parser.addHelpOption();
    const QCommandLineOption username("username", "Account to sign in with.", "name");
    const QCommandLineOption rounds("rounds", "Measurements of each side.", "n", "9");
    const QCommandLineOption apiBase("api-base", "Backend base address instead of the build's.",
                                     "url");
    const QCommandLineOption caFile("ca-file", "CA certificate to trust for the backend.", "file");
    const QCommandLineOption tunnelSocket("tunnel-socket", "Socket of zelmora-tunneld.", "path");
    parser.addOptions({username, rounds, apiBase, caFile, tunnelSocket});
    parser.process(app);
    bool roundsValid = false;
    const int roundCount = parser.value(rounds).toInt(&roundsValid);
    if (!parser.isSet(username) || !roundsValid || roundCount < 1 || roundCount > 100) {
        std::cerr << "connect_latency_bench: --username is required, --rounds 1..100" << std::endl;
        return 2;
    }
    std::string line;
    std::getline(std::cin, line);
    const QString password = QString::fromStdString(line).trimmed();
    if (password.isEmpty()) {
        std::cerr << "connect_latency_bench: no password on standard input" << std::endl;
        return 2;
    }

    HttpClientSettings& settings = HttpClientSettings::defaults();
    if (parser.isSet(apiBase))
        settings.baseUrl = QUrl(parser.value(apiBase));
    if (parser.isSet(caFile)) {
        const auto certificates = QSslCertificate::fromPath(parser.value(caFile));
        if (certificates.isEmpty()) {
            std::cerr << "connect_latency_bench: no certificate in --ca-file" << std::endl;
            return 2;
        }
        settings.extraCaCertificates.append(certificates);
    }
    if (parser.isSet(tunnelSocket))
        TunnelPlugin::setDefaultInstance(new LinuxTunnelPlugin(parser.value(tunnelSocket)));
    setupInjection();
    int status = 1;
    try {
        status = measure(parser.value(username), password, roundCount);
    } catch (...) {
        note("connect_latency_bench: " + ErrorMessages::of(std::current_exception()));
    }
    // The services hold network objects: they go while the application still exists.
    sl.reset();
    return status;
}
