/*
 * Checks the wiring made by setupInjection: services come back as one shared instance, each bloc
 * lookup here builds a new one, and starting a bloc reaches the default plug-in.
 */
#include "bloc/vpn/vpn_bloc.h"
#include "config/injection.h"
#include "scripted_tunnel_plugin.h"
#include "services/key_service.h"
#include "services/windows/windows_vpn_service.h"

#include <QTest>

class TestVpnRegistrations : public QObject {
    Q_OBJECT
private slots:
    void servicesAreSharedAndEveryBlocIsNew() {
        auto* plugin = new ScriptedTunnelPlugin;
        // Set before the first service is resolved, so that the service is built on the scripted
        // plug-in whose calls are counted below.
        TunnelPlugin::setDefaultInstance(plugin);
        setupInjection();

        const auto vpn = sl.get<VpnService>();
        QVERIFY(std::dynamic_pointer_cast<WindowsVpnService>(vpn));
        QCOMPARE(sl.get<VpnService>(), vpn);
        QCOMPARE(sl.get<KeyService>(), sl.get<KeyService>());

        const auto bloc = sl.get<VpnBloc>();
        QVERIFY(bloc != sl.get<VpnBloc>());
        QCOMPARE(bloc->state(), VpnState(VpnInitial{}));
        QCOMPARE(bloc->projection().value("kind").toString(), QStringLiteral("VpnInitial"));

        // The service drives the plug-in's default instance.
        bloc->start();
        // Runs the event loop until the start has finished.
        QTRY_COMPARE(bloc->state(), VpnState(VpnDisconnected{}));
        QCOMPARE(plugin->initializeCalls.size(), 1);
        bloc->close();
    }
};

QTEST_GUILESS_MAIN(TestVpnRegistrations)
#include "test_vpn_registrations.moc"
