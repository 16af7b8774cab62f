// zelmora-tunneld stopped by SIGTERM while clients hold connections in every state: it must
// end with a clean exit, never with a crash, and every client must see its connection close.
#include "netns/tunneld_process.h"

#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>

namespace {

enum class ClientState { Idle, Asked, Subscribed, HalfRequest, Gone };

QByteArray firstWords(ClientState state) {
    switch (state) {
    case ClientState::Idle:
    case ClientState::Gone:
        return {};
    case ClientState::Asked:
        return "{\"id\":1,\"op\":\"stage\"}\n";
    case ClientState::Subscribed:
        return "{\"id\":1,\"op\":\"initialize\",\"interfaceName\":\"zelmora_wg\"}\n";
    case ClientState::HalfRequest:
        return "{\"id\":1,\"op\":\"sta"; // cut off in the middle
    }
    return {};
}

} // namespace

class TestTunneldShutdown : public QObject {
    Q_OBJECT
private slots:
    void endsCleanlyWithClientsConnected_data();
    void endsCleanlyWithClientsConnected();
};

void TestTunneldShutdown::endsCleanlyWithClientsConnected_data() {
    QTest::addColumn<QList<int>>("states");
    const auto row = [](const char* name, QList<ClientState> states) {
        QList<int> values;
        for (ClientState state : states)
            values.append(int(state));
        QTest::newRow(name) << values;
    };
    row("no client", {});
    row("one idle client", {ClientState::Idle});
    row("one subscribed client", {ClientState::Subscribed});
    row("a client in the middle of a request", {ClientState::HalfRequest});
    row("a client that has just left", {ClientState::Gone, ClientState::Subscribed});
    row("clients in every state",
        {ClientState::Idle, ClientState::Subscribed, ClientState::Asked, ClientState::Subscribed,
         ClientState::HalfRequest, ClientState::Gone, ClientState::Idle});
}

void TestTunneldShutdown::endsCleanlyWithClientsConnected() {
    QFETCH(QList<int>, states);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TunneldProcess tunneld(ZELMORA_TUNNELD_PATH, dir.filePath("tunnel.sock"), dir.filePath("state"),
                           QString::number(getegid()));
    // glibc overwrites freed memory: a use after free then crashes instead of reading stale
    // values that happen to still make sense.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MALLOC_PERTURB_", "165");
    tunneld.setEnvironment(environment);
    QVERIFY(tunneld.start());

    std::vector<std::unique_ptr<QLocalSocket>> clients;
    for (int value : std::as_const(states)) {
        const auto state = ClientState(value);
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(tunneld.socketPath());
        QVERIFY(socket->waitForConnected(5000));
        if (const QByteArray words = firstWords(state); !words.isEmpty()) {
            socket->write(words);
            QVERIFY(socket->waitForBytesWritten(5000));
        }
        // A complete request is answered before the stop, so the service has taken it in.
        if (state == ClientState::Asked || state == ClientState::Subscribed) {
            QVERIFY(socket->waitForReadyRead(5000));
            QVERIFY(socket->readLine().contains("\"ok\":true"));
        }
        if (state == ClientState::Gone)
            socket->disconnectFromServer();
        clients.push_back(std::move(socket));
    }

    QVERIFY2(tunneld.terminate(), "the service did not end with a clean exit");
    for (const auto& socket : clients)
        QVERIFY(QTest::qWaitFor([&] { return socket->state() == QLocalSocket::UnconnectedState; },
                                5000));
}

QTEST_GUILESS_MAIN(TestTunneldShutdown)
#include "test_tunneld_shutdown.moc"
