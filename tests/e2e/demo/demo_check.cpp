// zelmora-demo-check: the client core against the demo's backend and tunnel service. It signs
// in, loads the catalogue, provisions a key, connects through the real tunnel until the server
// has answered, disconnects and signs out, printing each step. Exit status 0 only when every
// step worked. The password comes on standard input so that it never shows in a process list.
//
//   zelmora-demo-check --username NAME [--api-base URL] [--ca-file FILE] [--tunnel-socket PATH]
//
// Without the options the build's own settings apply (the demo build is aimed at the demo).
#include "bloc/login/login_cubit.h"
#include "config/injection.h"
#include "platform/linux_tunnel_plugin.h"
#include "platform/tunnel_plugin.h"
#include "services/api_client.h"
#include "services/auth_service.h"
#include "services/key_service.h"
#include "services/server_service.h"
#include "services/token_storage.h"
#include "services/windows/windows_vpn_service.h"
#include "task_runner.h"
#include "utils/errors/error_messages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostInfo>
#include <QSslCertificate>
#include <QTcpSocket>

#include <QCoro/QCoroTimer>

#include <cstdio>
#include <iostream>
#include <string>

namespace {
using namespace std::chrono_literals;

// The demo's DNS server, reachable only through the tunnel, knows the backend by this name.
const QString demoBackendName = QStringLiteral("api.zelmora.demo");
// callThroughTunnel() accepts the lookup only if its answer contains this address, so a resolver
// that answers with some other host fails the check as surely as one that does not answer.
const QHostAddress demoBackendAddress(QStringLiteral("198.51.100.1"));
// The server's IPv6 side of the tunnel, where the DNS server listens too.
const QHostAddress demoServerIpv6(QStringLiteral("fd66::1"));

// A step's own verdict, kept apart from errors thrown by the client core: describe() prints its
// text alone, while other exceptions also get the ErrorMessages wording.
class CheckFailed : public std::runtime_error {
public:
    // toStdString() encodes as UTF-8 and describe() decodes with fromUtf8(), so the two must stay
    // paired or non-ASCII server messages come out garbled.
    explicit CheckFailed(const QString& why) : std::runtime_error(why.toStdString()) {}
};

void say(const QString& text) {
    std::fputs(qPrintable(text + u'\n'), stdout);
    // Standard output is fully buffered when it goes to a pipe or file; without the flush a step
    // that hangs would not show its heading.
    std::fflush(stdout);
}

// Holds the latest stage and the latest traffic report, each overwriting the one before. A stage
// that comes and goes between two looks of waitFor() is therefore not noticed.
struct TunnelObservation {
    VpnStage stage = VpnStage::disconnected;
    VpnTrafficStats traffic;
};

// GCC 12 may destroy a temporary of a co_await expression twice, so no temporary with a
// destructor (shared_ptr, QString, lambda, optional) appears in one here: named locals only.
class DemoCheck {
public:
    DemoCheck(QString username, QString password)
        : _username(std::move(username)), _password(std::move(password)) {}

    // Each step prints what it did; the first failure throws.
    QCoro::Task<void> run() {
        // The order matters: connect() needs the key and creates _vpn, callThroughTunnel() needs a
        // live tunnel and its byte count, and disconnect() dereferences _vpn. Signing out comes
        // last because the earlier steps work with the session.
        co_await signIn();
        const ServerInfo server = co_await chooseServer();
        const VpnKey key = co_await provisionKey(server);
        co_await connect(key);
        co_await callThroughTunnel();
        co_await disconnect();
        co_await signOut();
    }

private:
    using Condition = bool (DemoCheck::*)() const;

    // Waits until `done` holds, looking every 100 ms; fails with `what` after `limit`.
    QCoro::Task<void> waitFor(Condition done, std::chrono::milliseconds limit, const char* what) {
        // The steady clock keeps the limit right even if the system time is changed while waiting.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The condition is tested before the deadline, so one that already holds returns without
        // sleeping, and one that comes true during the last sleep still counts. With a limit of 10
        // s the looks come at about 0, 100, 200 ms and so on, and the first failing look past 10 s
        // throws. `done` is a member pointer, which has no destructor and so fits the GCC 12 rule
        // above.
        while (!(this->*done)()) {
            if (std::chrono::steady_clock::now() > deadline)
                throw CheckFailed(QString::fromUtf8(what));
            // Suspending hands control back to the event loop, which has to run for network
            // replies and tunnel reports to arrive; a blocking sleep would hold up the very change
            // being waited for.
            co_await QCoro::sleepFor(100ms);
        }
    }

    // Failure stages count as settled too, so a refused or failed tunnel ends the wait at once
    // instead of using up the whole limit. connect() then tells success from failure.
    bool tunnelSettled() const {
        return _seen->stage == VpnStage::connected || _seen->stage == VpnStage::noResponse ||
               _seen->stage == VpnStage::error || _seen->stage == VpnStage::denied;
    }
    bool bytesReceived() const { return _seen->traffic.totalDownload > 0; }
    // Compares with the total noted by callThroughTunnel(): if that was 1200, another report of
    // 1200 does not satisfy it, while 1201 does.
    bool moreBytesReceived() const { return _seen->traffic.totalDownload > _downloadBefore; }
    // _seen also starts out as disconnected, so this proves something only after another stage has
    // been seen; disconnect() runs after connect() has seen connected.
    bool tunnelDown() const { return _seen->stage == VpnStage::disconnected; }

    QCoro::Task<void> signIn() {
        say("[1/7] sign in as " + _username);
        const std::shared_ptr<LoginCubit> login = sl.get<LoginCubit>();
        co_await login->submit(_username, _password);
        // A refusal arrives as a state of the cubit, not as an exception. The pointer refers into
        // that state, so `login` must stay alive while the message is read.
        if (const auto* failure = std::get_if<LoginFailure>(&login->state()))
            throw CheckFailed("sign-in refused: " + failure->message);
        // Catches the cubit still being in some other state, such as submitting, after submit()
        // has returned.
        if (!std::holds_alternative<LoginSuccess>(login->state()))
            throw CheckFailed("sign-in ended without an answer");
        say("      signed in; the session is in the Secret Service");
    }

    QCoro::Task<ServerInfo> chooseServer() {
        say("[2/7] load the server catalogue");
        ServerService servers(sl.get<ApiClient>());
        const QList<ServerInfo> catalogue = co_await servers.listServers();
        std::optional<ServerInfo> chosen;
        for (const ServerInfo& server : catalogue) {
            say("      " + server.toString());
            // The first match in catalogue order wins, and the loop runs on so that the whole
            // catalogue is printed. For a paid server, a free one without WireGuard and then two
            // free ones with it, the third is chosen.
            if (!chosen && server.isFree && server.supportsWireguard)
                chosen = server;
        }
        if (!chosen)
            throw CheckFailed("no free WireGuard server in the catalogue");
        say("      chosen: " + chosen->code);
        co_return *chosen;
    }

    QCoro::Task<VpnKey> provisionKey(const ServerInfo& server) {
        say("[3/7] provision a WireGuard key for " + server.code);
        KeyService keys(sl.get<ApiClient>());
        const QString code = server.code;
        const VpnKey key = co_await keys.wireGuardKeyFor(code);
        // Checked here because the next line dereferences the optional, and connect() would
        // otherwise pass on an empty endpoint.
        if (!key.endpoint())
            throw CheckFailed("the key's configuration has no Endpoint");
        say("      " + key.toString() + ", endpoint " + *key.endpoint());
        co_return key;
    }

    QCoro::Task<void> connect(const VpnKey& key) {
        say("[4/7] connect through the tunnel service");
        // Kept in a member because disconnect() needs the same service after this coroutine has
        // ended. The default plug-in is the one main() installed if --tunnel-socket was given.
        _vpn = std::make_unique<WindowsVpnService>(TunnelPlugin::defaultInstance());
        // The callbacks hold a share of the observation instead of `this`, so one that fires after
        // the DemoCheck is gone still writes to live memory.
        const std::shared_ptr<TunnelObservation> seen = _seen;
        // Declared with the callback type itself: passing a bare lambda to initialize() would
        // create a converted temporary inside the co_await expression.
        VpnService::StageCallback onStage = [seen](VpnStage stage) { seen->stage = stage; };
        VpnService::TrafficCallback onTraffic = [seen](const VpnTrafficStats& stats) {
            seen->traffic = stats;
        };
        // The callbacks are handed over before connect(), so the first stages of the attempt are
        // not missed.
        co_await _vpn->initialize(onStage, onTraffic);
        const QString endpoint = key.endpoint().value_or(QString());
        const QString config = key.configText;
        co_await _vpn->connect(endpoint, config);
        // The service reports connected only once the server has answered through the tunnel.
        co_await waitFor(&DemoCheck::tunnelSettled, 60s, "no answer from the tunnel within 60 s");
        // The wait also ends on noResponse, error and denied; only connected lets the check go on.
        if (_seen->stage != VpnStage::connected)
            throw CheckFailed("the tunnel ended in " + vpnStageName(_seen->stage));
        // Traffic figures come through a callback of their own, so the connected stage may be seen
        // before any received bytes have been reported.
        co_await waitFor(&DemoCheck::bytesReceived, 10s, "no traffic report with received bytes");
        say(QStringLiteral("      connected; %1 bytes received, %2 sent")
                .arg(_seen->traffic.totalDownload)
                .arg(_seen->traffic.totalUpload));
    }

    QCoro::Task<void> callThroughTunnel() {
        say("[5/7] call the backend through the tunnel");
        // Noted before the request. Taken afterwards, it could already include the reply, and the
        // wait below would then ask for traffic that need not come.
        _downloadBefore = _seen->traffic.totalDownload;
        const std::shared_ptr<ApiClient> api = sl.get<ApiClient>();
        const QString path = QStringLiteral("/me");
        const ApiResponse me = co_await api->get(path);
        // A reply without this field gives an empty string, which the comparison below reports as
        // an answer for "".
        const QString username = me.dataAsMap().value("username").toString();
        if (username != _username)
            throw CheckFailed("/me answered for \"" + username + "\"");
        co_await waitFor(&DemoCheck::moreBytesReceived, 10s,
                         "the reply did not come through the tunnel");
        say(QStringLiteral("      /me answered for %1; %2 bytes received in all")
                .arg(username)
                .arg(_seen->traffic.totalDownload));
        // Names are looked up through the system's resolver, which the tunnel service pointed
        // at the tunnel's DNS server.
        const QHostInfo named = QHostInfo::fromName(demoBackendName);
        // A failed lookup has an empty address list, so this one test covers both no answer and a
        // wrong one; errorString() adds the resolver's reason.
        if (!named.addresses().contains(demoBackendAddress))
            throw CheckFailed(demoBackendName + " was not found through the tunnel's DNS (" +
                              named.errorString() + ")");
        say(QStringLiteral("      %1 is %2 according to the tunnel's DNS server")
                .arg(demoBackendName, demoBackendAddress.toString()));
        // The client's only IPv6 route is the tunnel's.
        QTcpSocket overIpv6;
        // This only starts the attempt; waitForConnected() drives it and blocks for up to 5 s. A
        // completed TCP handshake shows that IPv6 packets pass in both directions.
        overIpv6.connectToHost(demoServerIpv6, 53);
        if (!overIpv6.waitForConnected(5000))
            throw CheckFailed("no IPv6 connection through the tunnel to " +
                              demoServerIpv6.toString() + ": " + overIpv6.errorString());
        say(QStringLiteral("      reached [%1]:53 over IPv6 through the tunnel")
                .arg(demoServerIpv6.toString()));
    }

    QCoro::Task<void> disconnect() {
        say("[6/7] disconnect");
        co_await _vpn->disconnect();
        co_await waitFor(&DemoCheck::tunnelDown, 20s, "the tunnel did not report disconnected");
        // The wait above relied on a reported stage; this asks for the tunnel's state outright, so
        // both must agree. dispose() follows because the question still goes through _vpn.
        const bool up = co_await _vpn->isTunnelUp();
        if (up)
            throw CheckFailed("the tunnel service still reports the tunnel up");
        co_await _vpn->dispose();
        say("      disconnected");
    }

    QCoro::Task<void> signOut() {
        say("[7/7] sign out");
        const std::shared_ptr<AuthService> auth = sl.get<AuthService>();
        co_await auth->logout();
        const std::shared_ptr<TokenStorage> storage = sl.get<TokenStorage>();
        // Reads the store back, so that logout() returning is not by itself taken as proof that
        // the tokens are gone.
        const std::optional<AuthTokens> left = co_await storage->read();
        if (left)
            throw CheckFailed("the session is still stored after signing out");
        say("      signed out; no session stored");
    }

    QString _username;
    QString _password;
    std::unique_ptr<VpnService> _vpn;
    std::shared_ptr<TunnelObservation> _seen = std::make_shared<TunnelObservation>();
    qint64 _downloadBefore = 0;
};

QString describe(const std::exception_ptr& error) {
    try {
        // Rethrowing recovers the exception's type. CheckFailed must be caught before
        // std::exception, its base, or its text would get the generic message appended.
        std::rethrow_exception(error);
    } catch (const CheckFailed& failure) {
        return QString::fromUtf8(failure.what());
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what()) + " (" + ErrorMessages::of(error) + ")";
    } catch (...) {
        return ErrorMessages::of(error);
    }
}
} // namespace

// Exit status 2 means the command line or its input was unusable and no step ran; 1 means a step
// failed.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Drives the client core through the demo's real tunnel; "
                                     "reads the password from standard input.");
    parser.addHelpOption();
    const QCommandLineOption username("username", "Account to sign in with.", "name");
    const QCommandLineOption apiBase("api-base", "Backend base address instead of the build's.",
                                     "url");
    const QCommandLineOption caFile("ca-file", "CA certificate to trust for the backend.", "file");
    const QCommandLineOption tunnelSocket("tunnel-socket", "Socket of zelmora-tunneld.", "path");
    parser.addOptions({username, apiBase, caFile, tunnelSocket});
    // Prints the help or an unknown-option error and exits by itself, so the code below sees only
    // options that parsed.
    parser.process(app);
    if (!parser.isSet(username)) {
        std::fputs("zelmora-demo-check: --username is required\n", stderr);
        return 2;
    }
    std::string line;
    std::getline(std::cin, line);
    // Trimming drops the carriage return of a CRLF line, but also spaces at either end of the
    // password. At end of input the line stays empty and is refused below.
    const QString password = QString::fromStdString(line).trimmed();
    if (password.isEmpty()) {
        std::fputs("zelmora-demo-check: no password on standard input\n", stderr);
        return 2;
    }

    // A reference to the shared defaults, so the changes reach later users of them; they are made
    // before setupInjection() wires up the services.
    HttpClientSettings& settings = HttpClientSettings::defaults();
    if (parser.isSet(apiBase))
        settings.baseUrl = QUrl(parser.value(apiBase));
    if (parser.isSet(caFile)) {
        // The list is empty for an unreadable file as well as for one without a certificate, so
        // both stop here instead of surfacing later as a TLS error.
        const auto certificates = QSslCertificate::fromPath(parser.value(caFile));
        if (certificates.isEmpty()) {
            std::fputs("zelmora-demo-check: no certificate in --ca-file\n", stderr);
            return 2;
        }
        settings.extraCaCertificates.append(certificates);
    }
    if (parser.isSet(tunnelSocket))
        TunnelPlugin::setDefaultInstance(new LinuxTunnelPlugin(parser.value(tunnelSocket)));
    setupInjection();
    say("demo check against " + settings.baseUrl.toString());

    int status = 0;
    try {
        // `check` lives inside the try block, so it and its VPN service are destroyed before the
        // injected services are reset. The tunnel waits add up to at most about 105 s (60 + 10 +
        // 10 + 5 + 20), which leaves the rest of the five minutes for requests.
        DemoCheck check(parser.value(username), password);
        runTask(check.run(), std::chrono::minutes(5));
        say("✅ demo check passed");
    } catch (...) {
        say("❌ FAILED: " + describe(std::current_exception()));
        status = 1;
    }
    // The services hold network objects: they go while the application (and its TLS plug-in)
    // still exists.
    sl.reset();
    return status;
}
