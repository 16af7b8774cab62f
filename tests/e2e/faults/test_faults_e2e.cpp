// Faults around a real connection: the client core as the application wires it, the reference
// backend provisioning peers on a real wireguard-go server, zelmora-tunneld bringing the tunnel
// up, all inside the two namespaces of tests/support/netns/with_topology. In every case the
// client must end in a state that is what the tunnel and the session really are, must not
// crash, and must lose nothing it had stored.
#include "bloc/login/login_cubit.h"
#include "client_core.h"
#include "netns/netns_topology.h"
#include "netns/network_snapshot.h"
#include "netns/tunnel_processes.h"
#include "netns/tunneld_process.h"
#include "reference_backend.h"
#include "services/dns_choice.h"
#include "task_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <iostream>
#include <memory>
#include <net/if.h>
#include <unistd.h>
#include <utility>

namespace {

const QString password = QStringLiteral("Passw0rd!");
const QString username = QStringLiteral("free_user");
constexpr int connectWaitMs = 30000;

QJsonObject seed() {
    return {{"servers", QJsonArray{QJsonObject{{"code", "free-1"}, {"is_free_server", true}}}},
            {"accounts", QJsonArray{QJsonObject{{"username", username}, {"password", password}}}}};
}

QString tunnelStageOf(LinuxTunnelPlugin& plugin) {
    return QCoro::waitFor(plugin.currentStage());
}

// The WireGuard server drops every packet that reaches its port while this lives: handshakes
// go unanswered, and are answered again (the engine keeps retrying) once it is gone.
class ServerSilence {
public:
    ServerSilence() {
        held = NetnsTopology::runInServer(
                   {"nft", "-f", "-"},
                   "table inet zelmora_test_silence {\n"
                   " chain input { type filter hook input priority -10; udp dport 51820 drop; }\n"
                   "}\n")
                   .ok();
    }
    ~ServerSilence() { end(); }
    ServerSilence(const ServerSilence&) = delete;
    ServerSilence& operator=(const ServerSilence&) = delete;
    void end() {
        if (std::exchange(held, false))
            NetnsTopology::runInServer({"nft", "delete", "table", "inet", "zelmora_test_silence"});
    }
    bool held = false;
};

// The client started in a session without a Secret Service (run as a child process by
// noSecretService): signs in, connects, and prints what it showed.
int runWithoutSecretService(const QString& apiBase, const QString& caFile,
                            const QString& tunnelSocket, const QString& probeHost) {
    HttpClientSettings::defaults().baseUrl = QUrl(apiBase);
    HttpClientSettings::defaults().extraCaCertificates = QSslCertificate::fromPath(caFile);
    ClientCore client(tunnelSocket, probeHost);
    std::cout << "restored: " << (runTask(client.auth->restoreSession()) ? "pair" : "none")
              << std::endl;
    LoginCubit login(client.auth);
    runTask(login.submit(username, password));
    const auto* refused = std::get_if<LoginFailure>(&login.state());
    const char* outcome = refused                                               ? "LoginFailure"
                          : std::holds_alternative<LoginSuccess>(login.state()) ? "LoginSuccess"
                                                                                : "LoginSubmitting";
    std::cout << "login: " << outcome << " "
              << (refused ? refused->message.toStdString() : std::string()) << std::endl;
    std::cout << "stored: " << (runTask(client.tokens->read()) ? "pair" : "none") << std::endl;

    client.startVpn();
    (void)QTest::qWaitFor([&] { return client.is<VpnDisconnected>(); }, 10000);
    ServerInfo server;
    server.code = QStringLiteral("free-1");
    server.name = server.code;
    server.isFree = true;
    server.supportsWireguard = true;
    client.seen.clear();
    client.connectTo(server);
    (void)QTest::qWaitFor([&] { return client.is<VpnDisconnected>() && !client.seen.isEmpty(); },
                          30000);
    std::cout << "vpn: " << describe(client.state()).toStdString() << " after "
              << client.errorsSeen().toStdString() << std::endl;
    std::cout << "interface: " << (tunnelInterfaceExists() ? "up" : "down") << std::endl;
    return 0;
}

// The client connected and then killed (run as a child process by clientKilledWhileConnected):
// signs in, connects, says so and waits for its end.
int runConnectedUntilKilled(const QString& apiBase, const QString& caFile,
                            const QString& tunnelSocket, const QString& probeHost) {
    HttpClientSettings::defaults().baseUrl = QUrl(apiBase);
    HttpClientSettings::defaults().extraCaCertificates = QSslCertificate::fromPath(caFile);
    ClientCore client(tunnelSocket, probeHost);
    runTask(client.auth->login(username, password));
    client.startVpn();
    if (!QTest::qWaitFor([&] { return client.is<VpnDisconnected>(); }, 10000))
        return 3;
    ServerInfo chosen;
    for (const ServerInfo& server : runTask(client.servers->listServers()))
        if (server.code == "free-1")
            chosen = server;
    client.connectTo(chosen);
    if (!QTest::qWaitFor([&] { return client.is<VpnConnected>(); }, connectWaitMs))
        return 4;
    // The record is written right after the state: let it land before saying so.
    if (!QTest::qWaitFor([&] { return runTask(client.preferences->readConnection()).has_value(); },
                         5000))
        return 5;
    std::cout << "connected" << std::endl;
    QTest::qWait(120000);
    return 6;
}

} // namespace

class TestFaultsE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tunnelServiceKilledWhileConnected();
    void garbageConnectionRecord_data();
    void garbageConnectionRecord();
    void preferencesCannotBeWritten();
    void backendStopsMidRequest_data();
    void backendStopsMidRequest();
    void noSecretService();
    void clientKilledWhileConnected();
    void clientQuitWhileConnecting_data();
    void clientQuitWhileConnecting();
    void userDnsReachesTheService();
    void serverThatNeverAnswers();

private:
    // Starts the backend (its own database and CA) and points the client's defaults at it.
    bool startBackend(QStringList extraArguments = {});
    std::unique_ptr<ClientCore> newClient();
    bool signIn(ClientCore& client);
    ServerInfo freeServer(ClientCore& client);
    // Signs in when asked, starts the bloc and connects to the free server; true once connected.
    bool connectFully(ClientCore& client, bool withSignIn = true);
    std::optional<ActiveConnection> storedConnection(ClientCore& client);

    QString baseline;
    QString runDir;
    std::unique_ptr<TunneldProcess> tunneld;
    std::unique_ptr<ReferenceBackend> backend;
    std::unique_ptr<ClientCore> client;
    int run = 0;
};

void TestFaultsE2e::initTestCase() {
    if (geteuid() != 0)
        QSKIP("needs root");
    QVERIFY2(NetnsTopology::available(), "run through tests/support/netns/with_topology");
    QVERIFY(!tunnelInterfaceExists());
}

void TestFaultsE2e::init() {
    runDir = QDir::tempPath() + QStringLiteral("/faults-%1").arg(++run);
    QVERIFY(QDir().mkpath(runDir));
    baseline = networkSnapshot();
    tunneld = std::make_unique<TunneldProcess>(ZELMORA_TUNNELD_PATH, runDir + "/tunnel.sock",
                                               runDir + "/state");
    QVERIFY(tunneld->start());
    // Nothing of an earlier case stays: no session, no preferences.
    QFile::remove(PreferencesStore::open()->fileName());
    KeychainSecureStore store;
    runTask(store.remove(TokenStorage::key));
}

void TestFaultsE2e::cleanup() {
    client.reset(); // the application quits; a tunnel stays up
    if (tunnelInterfaceExists() && tunneld && tunneld->running()) {
        LinuxTunnelPlugin plugin(tunneld->socketPath());
        runTask(plugin.stopVpn());
    }
    if (tunneld)
        QVERIFY(tunneld->terminate());
    tunneld.reset();
    backend.reset();
    QVERIFY(!tunnelInterfaceExists());
    QVERIFY2(networkSnapshot() == baseline,
             qPrintable(snapshotDifference(baseline, networkSnapshot())));
}

bool TestFaultsE2e::startBackend(QStringList extraArguments) {
    backend = std::make_unique<ReferenceBackend>(
        QStringList{"--wg-interface", NetnsTopology::serverInterface(), "--wg-endpoint",
                    NetnsTopology::serverEndpoint(), "--wg-subnet", "10.77.0.0/24",
                    "--wg-allowed-ips", NetnsTopology::hostBehind() + "/32"} +
            extraArguments,
        seed());
    QString error;
    if (!backend->start(error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    HttpClientSettings& defaults = HttpClientSettings::defaults();
    defaults.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(backend->port()));
    defaults.extraCaCertificates = QSslCertificate::fromPath(backend->caFile());
    return true;
}

std::unique_ptr<ClientCore> TestFaultsE2e::newClient() {
    return std::make_unique<ClientCore>(tunneld->socketPath(), NetnsTopology::hostBehind());
}

bool TestFaultsE2e::signIn(ClientCore& core) {
    try {
        runTask(core.auth->login(username, password));
        return true;
    } catch (const std::exception& error) {
        qWarning("sign-in failed: %s", error.what());
        return false;
    }
}

ServerInfo TestFaultsE2e::freeServer(ClientCore& core) {
    for (const ServerInfo& server : runTask(core.servers->listServers()))
        if (server.code == "free-1")
            return server;
    return {};
}

bool TestFaultsE2e::connectFully(ClientCore& core, bool withSignIn) {
    if (withSignIn && !signIn(core))
        return false;
    core.startVpn();
    if (!QTest::qWaitFor([&] { return core.is<VpnDisconnected>(); }, 10000))
        return false;
    const ServerInfo server = freeServer(core);
    core.seen.clear();
    core.connectTo(server);
    // Connected, or back to disconnected after the attempt began.
    const bool connected = QTest::qWaitFor(
        [&] {
            return core.is<VpnConnected>() || (core.is<VpnDisconnected>() && !core.seen.isEmpty());
        },
        connectWaitMs);
    if (!connected || !core.is<VpnConnected>())
        qWarning("not connected: %s; errors: %s", qPrintable(describe(core.state())),
                 qPrintable(core.errorsSeen()));
    return connected && core.is<VpnConnected>();
}

std::optional<ActiveConnection> TestFaultsE2e::storedConnection(ClientCore& core) {
    return runTask(core.preferences->readConnection());
}

void TestFaultsE2e::tunnelServiceKilledWhileConnected() {
    QVERIFY(startBackend());
    client = newClient();
    QVERIFY(connectFully(*client));
    const auto before = storedConnection(*client);
    QVERIFY(before);

    // The tunnel outlives the service: while it is gone, nothing says the tunnel went down.
    tunneld->kill();
    QTest::qWait(2000);
    QVERIFY(tunnelInterfaceExists());
    QVERIFY2(client->is<VpnConnected>(), qPrintable(describe(client->state())));

    // The restarted service adopts the tunnel; the client keeps showing it as it is.
    client->seen.clear();
    QVERIFY(tunneld->start());
    QVERIFY(QTest::qWaitFor([&] { return tunnelStageOf(*client->plugin) == "connected"; }, 10000));
    QTest::qWait(2000);
    QVERIFY2(client->is<VpnConnected>(), qPrintable(describe(client->state())));
    QCOMPARE(std::get<VpnConnected>(client->state()).server.code, QString("free-1"));
    QVERIFY2(!client->saw<VpnDisconnected>(), qPrintable(client->errorsSeen()));
    const auto after = storedConnection(*client);
    QVERIFY(after);
    QCOMPARE(after->connectedAt, before->connectedAt);

    // And it can still take the tunnel down.
    client->disconnect();
    QVERIFY(QTest::qWaitFor([&] { return client->is<VpnDisconnected>(); }, 20000));
    QVERIFY(!tunnelInterfaceExists());
    QVERIFY(!storedConnection(*client));
    QVERIFY(runTask(client->tokens->read())); // the session is untouched
}

void TestFaultsE2e::garbageConnectionRecord_data() {
    QTest::addColumn<QString>("garbage");
    QTest::addColumn<bool>("tunnelUp");
    QTest::newRow("not JSON, tunnel up") << "{\"server\": {\"code\": " << true;
    QTest::newRow("JSON of another shape, tunnel up")
        << "{\"server\": 17, \"connected_at\": [1, 2]}" << true;
    QTest::newRow("not JSON, tunnel down") << "\x01\x02 garbage \xff" << false;
}

void TestFaultsE2e::garbageConnectionRecord() {
    QFETCH(QString, garbage);
    QFETCH(bool, tunnelUp);
    QVERIFY(startBackend());
    if (tunnelUp) {
        client = newClient();
        QVERIFY(connectFully(*client));
        client.reset(); // quits with the tunnel up
        QVERIFY(tunnelInterfaceExists());
    }
    PreferencesStore::open()->writeText(ServerPreferences::activeConnectionKey, garbage);
    PreferencesStore::open()->writeText(ServerPreferences::selectedServerCodeKey, "free-1");

    client = newClient();
    client->startVpn();
    QVERIFY(QTest::qWaitFor(
        [&] { return client->is<VpnConnected>() || client->is<VpnDisconnected>(); }, 10000));
    QTest::qWait(500);
    if (!tunnelUp) {
        QVERIFY2(client->is<VpnDisconnected>(), qPrintable(describe(client->state())));
        QVERIFY(!PreferencesStore::open()->readText(ServerPreferences::activeConnectionKey));
    } else {
        // The tunnel is up, so the client says so; the server is the one last selected, and a
        // readable record replaces the garbage.
        QVERIFY2(client->is<VpnConnected>(), qPrintable(describe(client->state())));
        QCOMPARE(std::get<VpnConnected>(client->state()).server.code, QString("free-1"));
        const auto record = storedConnection(*client);
        QVERIFY(record);
        QCOMPARE(record->server.code, QString("free-1"));
        client->disconnect();
        QVERIFY(QTest::qWaitFor([&] { return client->is<VpnDisconnected>(); }, 20000));
        QVERIFY(!tunnelInterfaceExists());
    }
    QCOMPARE(PreferencesStore::open()->readText(ServerPreferences::selectedServerCodeKey),
             std::optional<QString>("free-1"));
    QVERIFY(runTask(client->tokens->read()) || !tunnelUp);
}

void TestFaultsE2e::preferencesCannotBeWritten() {
    QVERIFY(startBackend());
    PreferencesStore::open()->writeText(ServerPreferences::selectedServerCodeKey, "free-1");
    const QString file = PreferencesStore::open()->fileName();
    const QString folder = QFileInfo(file).absolutePath();
    // The file itself: the settings object of this process keeps what it could not write.
    const auto onDisk = [&file] {
        QFile contents(file);
        return contents.open(QIODevice::ReadOnly) ? contents.readAll() : QByteArray();
    };
    // A read-only file system under the preferences (root ignores file modes). This test runs
    // in a mount namespace of its own, so the mount never reaches the machine.
    QVERIFY(runTool("mount", {"--bind", folder, folder}).ok());
    auto unmount = qScopeGuard([&] { runTool("umount", {folder}); });
    QVERIFY(runTool("mount", {"-o", "remount,bind,ro", folder}).ok());
    QVERIFY_THROWS_EXCEPTION(PreferencesWriteError,
                             PreferencesStore::open()->writeText("probe", "x"));

    client = newClient();
    QVERIFY(connectFully(*client));
    // Connected is the truth, whether or not the record could be kept.
    QVERIFY(tunnelInterfaceExists());
    QTest::qWait(1500); // traffic reports and duration ticks keep coming
    QVERIFY2(client->is<VpnConnected>(), qPrintable(describe(client->state())));
    QVERIFY(!onDisk().contains("active_connection"));

    client->disconnect();
    QVERIFY(QTest::qWaitFor([&] { return client->is<VpnDisconnected>(); }, 20000));
    QVERIFY(!tunnelInterfaceExists());

    unmount.dismiss();
    QVERIFY(runTool("umount", {folder}).ok());
    // What was stored before is still there, untouched by the failed writes.
    QVERIFY2(onDisk().contains("selected_server_code=free-1"), onDisk().constData());
    QVERIFY(!onDisk().contains("active_connection"));
    QVERIFY(runTask(client->tokens->read()));
}

void TestFaultsE2e::backendStopsMidRequest_data() {
    QTest::addColumn<QStringList>("backendArguments");
    QTest::addColumn<int>("waitBeforeMs"); // lets the access token expire: a refresh comes first
    QTest::newRow("during key provisioning") << QStringList() << 0;
    QTest::newRow("during a refresh") << QStringList{"--access-ttl", "1"} << 1500;
}

void TestFaultsE2e::backendStopsMidRequest() {
    QFETCH(QStringList, backendArguments);
    QFETCH(int, waitBeforeMs);
    QVERIFY(startBackend(backendArguments));
    client = newClient();
    QVERIFY(signIn(*client));
    const ServerInfo server = freeServer(*client);
    QCOMPARE(server.code, QString("free-1"));
    const auto session = runTask(client->tokens->read());
    QVERIFY(session);
    client->startVpn();
    QVERIFY(QTest::qWaitFor([&] { return client->is<VpnDisconnected>(); }, 10000));
    QTest::qWait(waitBeforeMs);

    // The backend takes the request and dies before it answers.
    const qint64 pid = backend->processId();
    QVERIFY(pid > 0);
    ::kill(pid_t(pid), SIGSTOP);
    client->connectTo(server);
    QVERIFY(QTest::qWaitFor([&] { return client->is<VpnConnecting>(); }, 5000));
    QTest::qWait(1000);
    ::kill(pid_t(pid), SIGKILL);
    QVERIFY(QTest::qWaitFor([&] { return client->is<VpnDisconnected>(); }, 30000));
    QVERIFY2(client->saw<VpnError>(), "the failure was not reported");
    std::cout << "shown: " << client->errorsSeen().toStdString() << std::endl;
    QVERIFY(!tunnelInterfaceExists());
    QVERIFY(!storedConnection(*client));
    // The session is kept: a backend that went away is not a refusal.
    const auto kept = runTask(client->tokens->read());
    QVERIFY(kept);
    QCOMPARE(kept->refreshToken(), session->refreshToken());
    backend->stop();

    // The backend returns (new address, new certificate), the application starts again with
    // what it had stored and connects.
    client.reset();
    QString error;
    QVERIFY2(backend->start(error), qPrintable(error));
    HttpClientSettings::defaults().baseUrl =
        QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(backend->port()));
    HttpClientSettings::defaults().extraCaCertificates =
        QSslCertificate::fromPath(backend->caFile());
    client = newClient();
    QVERIFY(connectFully(*client, false));
    client->disconnect();
    QVERIFY(QTest::qWaitFor([&] { return client->is<VpnDisconnected>(); }, 20000));
}

void TestFaultsE2e::noSecretService() {
    QVERIFY(startBackend());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runDir + "/no-bus");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--client-without-secret-service",
                 HttpClientSettings::defaults().baseUrl.toString(), backend->caFile(),
                 tunneld->socketPath(), NetnsTopology::hostBehind()});
    QVERIFY(child.waitForFinished(90000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(output));
    std::cout << output.toStdString();
    QVERIFY2(output.contains("restored: none"), qPrintable(output));
    // Signing in fails with a message and keeps nothing: there is nowhere safe to keep it.
    QVERIFY2(output.contains(QRegularExpression("login: LoginFailure \\S")), qPrintable(output));
    QVERIFY2(output.contains("stored: none"), qPrintable(output));
    // Without a session no key, no tunnel, and the client says so.
    QVERIFY2(output.contains(QRegularExpression("vpn: VpnDisconnected after \\S")),
             qPrintable(output));
    QVERIFY2(output.contains("interface: down"), qPrintable(output));
    QVERIFY(!tunnelInterfaceExists());
    // No fallback put the session into a plain file.
    for (const char* place : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        QDirIterator files(qEnvironmentVariable(place), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.size() < 1024 * 1024 && file.open(QIODevice::ReadOnly))
                QVERIFY2(!file.readAll().contains("refresh_token"), qPrintable(file.fileName()));
        }
    }
}

void TestFaultsE2e::clientKilledWhileConnected() {
    QVERIFY(startBackend());
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--connected-until-killed", HttpClientSettings::defaults().baseUrl.toString(),
                 backend->caFile(), tunneld->socketPath(), NetnsTopology::hostBehind()});
    QVERIFY(QTest::qWaitFor(
        [&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, 60000));
    QCOMPARE(child.readLine().trimmed(), QByteArray("connected"));
    child.kill();
    QVERIFY(child.waitForFinished(10000));
    QVERIFY(tunnelInterfaceExists()); // the tunnel does not depend on the client

    // Started again, the client finds the tunnel, the server and the time it was made.
    client = newClient();
    const auto record = storedConnection(*client);
    QVERIFY(record);
    QCOMPARE(record->server.code, QString("free-1"));
    client->startVpn();
    QVERIFY(QTest::qWaitFor([&] { return client->is<VpnConnected>(); }, 10000));
    QCOMPARE(std::get<VpnConnected>(client->state()).server, record->server);
    QCOMPARE(storedConnection(*client)->connectedAt, record->connectedAt);
    QVERIFY(runTask(client->tokens->read())); // still signed in

    client->disconnect();
    QVERIFY(QTest::qWaitFor([&] { return client->is<VpnDisconnected>(); }, 20000));
    QVERIFY(!tunnelInterfaceExists());
    QVERIFY(!storedConnection(*client));
}

// The client quits two seconds into a connect, before the server has answered, and starts again.
// It shows the tunnel as the service has it - on its way, then connected once the server
// answers, or gone once the service gave the abandoned attempt up - and never "not connected"
// while the tunnel is there.
void TestFaultsE2e::clientQuitWhileConnecting_data() {
    QTest::addColumn<bool>("serverAnswersLater");
    QTest::newRow("the server answers after the quit") << true;
    QTest::newRow("the server never answers") << false;
}
void TestFaultsE2e::clientQuitWhileConnecting() {
    QFETCH(bool, serverAnswersLater);
    QVERIFY(startBackend());
    client = newClient();
    QVERIFY(signIn(*client));
    const ServerInfo server = freeServer(*client);
    QCOMPARE(server.code, QString("free-1"));
    runTask(client->preferences->writeSelectedCode(server.code)); // as the home screen keeps it
    client->startVpn();
    QVERIFY(QTest::qWaitFor([&] { return client->is<VpnDisconnected>(); }, 10000));

    ServerSilence silence;
    QVERIFY(silence.held);
    client->connectTo(server);
    QVERIFY(QTest::qWaitFor([&] { return tunnelInterfaceExists(); }, connectWaitMs));
    QTest::qWait(2000);
    QVERIFY2(client->is<VpnConnecting>(), qPrintable(describe(client->state())));
    client.reset(); // the application quits
    QVERIFY(tunnelInterfaceExists());
    if (serverAnswersLater)
        silence.end();

    // Started again: whatever the tunnel does from here on, the client says what it is.
    client = newClient();
    QStringList wrong;
    QObject watch;
    const auto check = [&] {
        if (client && client->is<VpnDisconnected>() && tunnelInterfaceExists())
            wrong << "VpnDisconnected while the tunnel is up";
    };
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &watch, check);
    QObject::connect(client->bloc.get(), &StateHolder::stateChanged, &watch, check);
    sampler.start(50);
    client->startVpn();
    QVERIFY(QTest::qWaitFor([&] { return !client->is<VpnInitial>() && !client->is<VpnLoading>(); },
                            10000));
    QVERIFY2(!client->is<VpnDisconnected>(), qPrintable(describe(client->state())));

    const int settleMs =
        int(std::chrono::milliseconds(VpnService::defaultHandshakeWait).count()) + connectWaitMs;
    if (serverAnswersLater) {
        QVERIFY2(QTest::qWaitFor([&] { return client->is<VpnConnected>(); }, settleMs),
                 qPrintable(describe(client->state())));
        QCOMPARE(std::get<VpnConnected>(client->state()).server.code, server.code);
        QVERIFY(QTest::qWaitFor([&] { return storedConnection(*client).has_value(); }, 5000));
        QVERIFY(tunnelInterfaceExists());
        client->disconnect();
        QVERIFY(QTest::qWaitFor([&] { return client->is<VpnDisconnected>(); }, 20000));
    } else {
        // The service gives the abandoned attempt up; the client follows it to its end.
        QVERIFY2(QTest::qWaitFor([&] { return !tunnelInterfaceExists(); }, settleMs),
                 qPrintable(describe(client->state())));
        const QString stage = tunnelStageOf(*client->plugin);
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return stage == "blocked" ? client->is<VpnBlocked>()
                                                   : client->is<VpnDisconnected>();
                     },
                     5000),
                 qPrintable(stage + ": " + describe(client->state())));
        if (client->is<VpnBlocked>()) { // lifted by the user's disconnect
            client->disconnect();
            QVERIFY(QTest::qWaitFor([&] { return client->is<VpnDisconnected>(); }, 20000));
        }
    }
    sampler.stop();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    QVERIFY(!tunnelInterfaceExists());
    QVERIFY(!storedConnection(*client));
}

// The user's own DNS servers go with the start and the service puts them in place: the
// namespace's resolv.conf names them while connected and is given back afterwards.
void TestFaultsE2e::userDnsReachesTheService() {
    QVERIFY(startBackend());
    const auto resolvConf = [] {
        QFile file("/etc/resolv.conf");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = resolvConf();
    QVERIFY(!before.contains("9.9.9.9"));
    DnsChoice(PreferencesStore::open()).setServers({"9.9.9.9", "2620:fe::fe"});
    client = newClient();
    QVERIFY(connectFully(*client));
    const QByteArray during = resolvConf();
    QVERIFY2(during.contains("nameserver 9.9.9.9") && during.contains("nameserver 2620:fe::fe"),
             during.constData());
    // The reference backend names no DNS server: without the user's, names would go nowhere.
    QVERIFY(!std::get<VpnConnected>(client->state()).withoutDns);

    client->disconnect();
    QVERIFY(QTest::qWaitFor([&] { return client->is<VpnDisconnected>(); }, 20000));
    QCOMPARE(resolvConf(), before);
}

void TestFaultsE2e::serverThatNeverAnswers() {
    QVERIFY(startBackend());
    client = newClient();
    QVERIFY(signIn(*client));
    // The key is made first, which installs its peer on the server; then the server forgets
    // every peer, so it drops each handshake the client sends and never answers.
    const ServerInfo server = freeServer(*client);
    QVERIFY(!runTask(client->keys->wireGuardKeyFor(server.code)).configText.isEmpty());
    const ToolResult peers =
        NetnsTopology::runInServer({"wg", "show", NetnsTopology::serverInterface(), "peers"});
    QVERIFY(peers.ok());
    for (const QByteArray& peer : peers.output.split('\n'))
        if (!peer.trimmed().isEmpty())
            QVERIFY(NetnsTopology::removeServerPeer(QString::fromLatin1(peer.trimmed())));

    client->startVpn();
    QVERIFY(QTest::qWaitFor([&] { return client->is<VpnDisconnected>(); }, 10000));
    QStringList pluginStages;
    QObject receiver;
    QObject::connect(client->plugin.get(), &TunnelPlugin::stageReported, &receiver,
                     [&pluginStages](const QString& stage) { pluginStages.append(stage); });
    client->seen.clear();
    client->connectTo(server);
    QVERIFY(QTest::qWaitFor(
        [&] { return client->saw<VpnError>() && client->is<VpnDisconnected>(); },
        int(std::chrono::milliseconds(VpnService::defaultHandshakeWait).count()) + connectWaitMs));
    // A round trip to the service: every report it sent before its answer has been handled.
    QCOMPARE(tunnelStageOf(*client->plugin), QString("disconnected"));
    // The service's stop did report the tunnel going down ...
    QVERIFY2(pluginStages.contains("disconnected"), qPrintable(pluginStages.join(", ")));

    // ... but the user saw the attempt, then the server not answering, and nothing between.
    QStringList kinds;
    QStringList shown;
    for (const VpnState& state : client->seen) {
        shown.append(describe(state));
        if (kinds.isEmpty() || kinds.last() != vpnStateName(state))
            kinds.append(vpnStateName(state));
    }
    QVERIFY2(kinds == QStringList({"VpnConnecting", "VpnError", "VpnDisconnected"}),
             qPrintable(shown.join(" → ")));
    QVERIFY2(client->errorsSeen().startsWith(QStringLiteral("السيرفر لا يستجيب")),
             qPrintable(client->errorsSeen()));
    QVERIFY(!tunnelInterfaceExists());
    QVERIFY(!storedConnection(*client));
    QVERIFY(runTask(client->tokens->read())); // the session is untouched
}

int main(int argc, char* argv[]) {
    if (argc == 6 && QByteArray(argv[1]) == "--connected-until-killed") {
        QCoreApplication app(argc, argv);
        return runConnectedUntilKilled(
            QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
            QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    }
    if (argc == 6 && QByteArray(argv[1]) == "--client-without-secret-service") {
        QCoreApplication app(argc, argv);
        return runWithoutSecretService(
            QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
            QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    }
    QCoreApplication app(argc, argv);
    TestFaultsE2e test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_faults_e2e.moc"
