#include "app/holder_makers.h"
#include "app/holder_provider.h"
#include "bloc/vpn/vpn_bloc.h"
#include "config/injection.h"
#include "scripted_tunnel_plugin.h"

#include <QTest>

// The application root's holder table over the real registry: the connection state machine is
// made at its first lookup only, started once, shared, and closed with the root.
class TestHolderTable : public QObject {
    Q_OBJECT
private slots:
    void connectionIsMadeOnceStartedAndClosed() {
        auto* plugin = new ScriptedTunnelPlugin;
        TunnelPlugin::setDefaultInstance(plugin);
        setupInjection();

        HolderProvider::Makers makers = standardHolderMakers();
        QVERIFY(makers.contains(QStringLiteral("VpnBloc")));
        // Keep a handle on what the table makes, to look at it after the root is gone.
        QList<std::shared_ptr<StateHolder>> made;
        const HolderProvider::Maker makeVpn = makers.value(QStringLiteral("VpnBloc"));
        makers.insert(QStringLiteral("VpnBloc"), [&made, makeVpn] {
            made << makeVpn();
            return made.last();
        });

        {
            HolderProvider holders(std::move(makers));
            QCOMPARE(plugin->initializeCalls.size(), 0);
            VpnBloc* vpn = holders.vpn();
            QVERIFY(vpn);
            QCOMPARE(holders.vpn(), vpn);
            QCOMPARE(made.size(), 1);
            QCOMPARE(made.first().get(), vpn);
            QTRY_VERIFY(std::holds_alternative<VpnDisconnected>(vpn->state()));
            QCOMPARE(plugin->initializeCalls.size(), 1);
            QVERIFY(!made.first()->isClosed());
        }
        QVERIFY(made.first()->isClosed());
    }
};

QTEST_GUILESS_MAIN(TestHolderTable)
#include "test_holder_table.moc"
