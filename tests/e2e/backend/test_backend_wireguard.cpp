// Provisioning puts real peers on a real WireGuard interface. The test moves itself into a
// network namespace of its own at start, so the interface, the backend and every tool it runs
// live there and vanish with it.
#include "reference_backend.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <sched.h>
#include <unistd.h>

namespace {
const QString kPassword = QStringLiteral("Passw0rd!");
bool g_isolated = false;

QJsonObject seed() {
    return {
        {"servers", QJsonArray{QJsonObject{{"code", "free-1"}, {"is_free_server", true}},
                               QJsonObject{{"code", "free-2"}, {"is_free_server", true}}}},
        {"accounts", QJsonArray{QJsonObject{{"username", "free_user"}, {"password", kPassword}}}}};
}

// Runs a tool with optional stdin; its stdout, or a null array on failure.
QByteArray run(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return {};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        qWarning("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(' ')),
                 process.readAllStandardError().constData());
        return {};
    }
    QByteArray output = process.readAllStandardOutput();
    return output.isNull() ? QByteArray("") : output;
}

QMap<QString, QString> configSection(const QString& text, const QString& name) {
    QMap<QString, QString> values;
    bool inside = false;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'['))
            inside = line == name;
        else if (const qsizetype eq = line.indexOf(u'='); inside && eq > 0)
            values[line.left(eq).trimmed()] = line.mid(eq + 1).trimmed();
    }
    return values;
}
} // namespace

class TestBackendWireGuard : public QObject {
    Q_OBJECT

    QString _wg;
    QString _interface = QStringLiteral("zbk%1").arg(getpid() % 100000);
    QProcess _wireguardGo;

    // Peer public key -> allowed IPs, as the interface reports them.
    QMap<QString, QString> _peers() {
        QMap<QString, QString> peers;
        const QByteArray output = run(_wg, {"show", _interface, "allowed-ips"});
        for (const QByteArray& line : output.split('\n')) {
            const QList<QByteArray> parts = line.split('\t');
            if (parts.size() == 2)
                peers.insert(QString::fromLatin1(parts[0]), QString::fromLatin1(parts[1]));
        }
        return peers;
    }

private slots:
    void initTestCase() {
        if (!g_isolated)
            QSKIP("needs root to make a network namespace");
        _wg = QStandardPaths::findExecutable("wg");
        const QString wireguardGo = QStandardPaths::findExecutable("wireguard-go");
        if (_wg.isEmpty() || wireguardGo.isEmpty())
            QSKIP("wireguard-tools and wireguard-go are needed");
        QVERIFY(!run("ip", {"link", "set", "lo", "up"}).isNull());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("WG_I_PREFER_BUGGY_USERSPACE_TO_POLISHED_KMOD", "1");
        _wireguardGo.setProcessEnvironment(environment);
        _wireguardGo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _wireguardGo.start(wireguardGo, {"-f", _interface});
        QVERIFY(_wireguardGo.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists("/var/run/wireguard/" + _interface + ".sock"),
                                 10000);
        const QByteArray privateKey = run(_wg, {"genkey"});
        QVERIFY(!privateKey.isEmpty());
        QVERIFY(!run(_wg, {"set", _interface, "private-key", "/dev/stdin", "listen-port", "51820"},
                     privateKey)
                     .isNull());
    }

    void cleanupTestCase() {
        if (_wireguardGo.state() != QProcess::NotRunning) {
            _wireguardGo.terminate();
            if (!_wireguardGo.waitForFinished(5000))
                _wireguardGo.kill();
        }
    }

    void peersFollowTheKeys() {
        ReferenceBackend backend({"--wg-interface", _interface, "--wg-endpoint", "192.0.2.1:51820"},
                                 seed());
        QString error;
        QVERIFY2(backend.start(error), qPrintable(error));
        const QString token =
            backend.login("free_user", kPassword).value("access_token").toString();

        const auto first = backend.put("/me/keys/free-1/wireguard", token);
        QCOMPARE(first.status, 200);
        const QString firstKey = first.data().value("public_key").toString();
        const QString address = first.data().value("address").toString();
        // The peer holds the IPv4 address and its IPv6 twin, as the configuration does.
        const QStringList peerAddresses = _peers().value(firstKey).split(u' ');
        QCOMPARE(peerAddresses.value(0), address);
        QCOMPARE(peerAddresses.size(), 2);
        QVERIFY(QHostAddress(peerAddresses.value(1).section(u'/', 0, 0))
                    .isInSubnet(QHostAddress("fd00::"), 8));
        const auto peer = configSection(first.data().value("config_text").toString(), "[Peer]");
        QCOMPARE(peer.value("PublicKey"),
                 QString::fromLatin1(run(_wg, {"show", _interface, "public-key"}).trimmed()));
        QVERIFY(run(_wg, {"show", _interface, "preshared-keys"})
                    .contains(firstKey.toLatin1() + '\t' + peer.value("PresharedKey").toLatin1()));

        // A second server gets its own address; replacing a key moves the address to the new peer.
        const auto second = backend.put("/me/keys/free-2/wireguard", token);
        QCOMPARE(second.status, 200);
        QVERIFY(second.data().value("address") != first.data().value("address"));
        const auto replaced = backend.put("/me/keys/free-1/wireguard", token);
        QCOMPARE(replaced.status, 200);
        const QString newKey = replaced.data().value("public_key").toString();
        QMap<QString, QString> peers = _peers();
        QVERIFY(!peers.contains(firstKey));
        QCOMPARE(peers.value(newKey), peerAddresses.join(u' '));
        QCOMPARE(peers.size(), 2);

        // A restarted backend puts its peers back on an interface that lost them.
        backend.stop();
        for (const QString& key : peers.keys())
            QVERIFY(!run(_wg, {"set", _interface, "peer", key, "remove"}).isNull());
        QVERIFY(_peers().isEmpty());
        QVERIFY2(backend.start(error), qPrintable(error));
        QCOMPARE(_peers(), peers);

        // Key material stays out of the log, and out of every command line (wg reads the
        // pre-shared key from stdin).
        const QString log = backend.output();
        QVERIFY(!log.contains(peer.value("PresharedKey")));
        QVERIFY(
            !log.contains(configSection(first.data().value("config_text").toString(), "[Interface]")
                              .value("PrivateKey")));
    }

    void missingInterfaceStopsTheStart() {
        ReferenceBackend backend({"--wg-interface", "nosuch0"}, seed());
        QString error;
        QVERIFY(!backend.start(error));
        QVERIFY2(error.contains("nosuch0"), qPrintable(error));
    }
};

int main(int argc, char* argv[]) {
    // Before any thread exists, so that the whole process and its children share the namespace.
    g_isolated = geteuid() == 0 && unshare(CLONE_NEWNET) == 0;
    QCoreApplication app(argc, argv);
    TestBackendWireGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_backend_wireguard.moc"
