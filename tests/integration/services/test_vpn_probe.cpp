/*
 * Takes VpnService through initialize and connect with a scripted plugin and a fake clock, while
 * its probe makes a real TLS connection. connectWith() returns a Rig that the test must hold on
 * to, because it owns the service and the objects the service was given. The outcome is read from
 * the server's counters, the captured log and the reported stages.
 */
#include "fake_clock.h"
#include "log_capture.h"
#include "scripted_tunnel_plugin.h"
#include "services/vpn_service.h"
#include "task_runner.h"
#include "test_https_server.h"

#include <QTest>

using namespace std::chrono_literals;

// The throw-away TLS connection made right after a start, against a real loopback TLS server.
class TestVpnProbe : public QObject {
    Q_OBJECT
private slots:
    void probeOpensOneVerifiedConnectionAndSendsNothing() {
        TestHttpsServer server;
        LogCapture log;
        const int failuresBefore = log.count(QStringLiteral("probe failed"));
        auto rig = connectWith(server, server.caCertificates());
        QTRY_COMPARE(server.connectionCount(), 1);
        QTest::qWait(300); // time for a handshake failure to show up, if there were one
        QCOMPARE(log.count(QStringLiteral("probe failed")), failuresBefore);
        QCOMPARE(server.requestCount(), 0);
    }

    void untrustedServerIsOnlyLogged() {
        TestHttpsServer server(TestHttpsServer::Ca::Own);
        LogCapture log;
        auto rig = connectWith(server, {});
        QTRY_VERIFY(
            log.contains(QStringLiteral("probe failed (expected until the server answers)")));
        // A failed probe must not count as a failed tunnel: the wait for the handshake stays armed
        // and no stage is reported.
        QVERIFY(rig->service->isHandshakeArmed());
        QVERIFY(rig->stages.isEmpty());
    }

    void stalledHandshakeIsAbandonedWithTheWait() {
        TestHttpsServer server;
        server.setHandshakeStalled(true);
        LogCapture log;
        auto rig = connectWith(server, server.caCertificates());
        // Real time passes here but the fake clock stands still, so its deadlines cannot expire
        // yet.
        QTest::qWait(300); // connected, handshake pending
        QVERIFY(!log.contains(QStringLiteral("timed out")));
        // This one advance must both abandon the probe and report noResponse.
        rig->clock.advance(15s);
        QVERIFY(log.contains(
            QStringLiteral("probe failed (expected until the server answers): timed out")));
        QCOMPARE(rig->stages, QList<VpnStage>{VpnStage::noResponse});
    }

private:
    // Members are destroyed in reverse order, so the service goes before the plugin and clock it
    // was handed.
    struct Rig {
        FakeClock clock;
        ScriptedTunnelPlugin plugin;
        std::unique_ptr<VpnService> service;
        QList<VpnStage> stages;
    };

    std::unique_ptr<Rig> connectWith(TestHttpsServer& server, QList<QSslCertificate> cas) {
        auto rig = std::make_unique<Rig>();
        HttpClientSettings api;
        api.baseUrl = server.url();
        api.extraCaCertificates = cas;
        rig->service = std::make_unique<VpnService>(&rig->plugin, rig->clock, api);
        rig->service->setProbePort(server.port());
        // The raw pointer stays valid after the return, since moving the unique_ptr leaves the Rig
        // where it is on the heap.
        runTask(rig->service->initialize([r = rig.get()](VpnStage s) { r->stages.append(s); },
                                         [](const VpnTrafficStats&) {}));
        runTask(rig->service->connect(QStringLiteral("192.0.2.1:51820"), QStringLiteral("[Peer]")));
        return rig;
    }
};

QTEST_GUILESS_MAIN(TestVpnProbe)
#include "test_vpn_probe.moc"
