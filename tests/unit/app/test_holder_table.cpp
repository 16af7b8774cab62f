#include "app/holder_makers.h"
#include "app/holder_provider.h"
#include "bloc/login/login_cubit.h"
#include "bloc/profile/profile_cubit.h"
#include "bloc/vpn/vpn_bloc.h"
#include "config/injection.h"
#include "scripted_tunnel_plugin.h"

#include <QTest>

#include <stdexcept>

// The application root's holder table over the real registry: the connection state machine is
// made at its first lookup only, started once, announced once, shared, and closed with the root.
class TestHolderTable : public QObject {
    Q_OBJECT
private slots:
    void connectionIsMadeOnceStartedAndClosed() {
        auto* plugin = new ScriptedTunnelPlugin;
        TunnelPlugin::setDefaultInstance(plugin);
        setupInjection();

        HolderProvider::Makers makers = standardHolderMakers();
        const HolderProvider::Maker<VpnBloc> makeVpn = makers.of<VpnBloc>();
        QVERIFY(makeVpn);
        // Keep a handle on what the table makes, to look at it after the root is gone.
        QList<std::shared_ptr<VpnBloc>> made;
        makers.add<VpnBloc>([&made, makeVpn] {
            made << makeVpn();
            return made.last();
        });

        {
            HolderProvider holders(std::move(makers));
            QList<VpnBloc*> announced;
            connect(&holders, &HolderProvider::vpnMade, this,
                    [&announced](VpnBloc* vpn) { announced << vpn; });
            QCOMPARE(plugin->initializeCalls.size(), 0);
            QCOMPARE(holders.existing<VpnBloc>(), nullptr);
            VpnBloc* vpn = holders.vpn();
            QVERIFY(vpn);
            QCOMPARE(holders.vpn(), vpn);
            QCOMPARE(holders.existing<VpnBloc>(), vpn);
            QCOMPARE(announced, QList<VpnBloc*>{vpn});
            QCOMPARE(made.size(), 1);
            QCOMPARE(made.first().get(), vpn);
            QTRY_VERIFY(std::holds_alternative<VpnDisconnected>(vpn->state()));
            QCOMPARE(plugin->initializeCalls.size(), 1);
            QVERIFY(!made.first()->isClosed());
        }
        QVERIFY(made.first()->isClosed());
    }

    // A type the table has no maker for, or whose maker fails, is not made: neither for a screen
    // nor as a shared one, and nothing is announced.
    void aTypeWithoutAWorkingMakerIsNotMade() {
        HolderProvider::Makers makers;
        makers.add<LoginCubit>(
            []() -> std::shared_ptr<LoginCubit> { throw std::runtime_error("no services wired"); });
        HolderProvider holders(std::move(makers));
        int announced = 0;
        connect(&holders, &HolderProvider::vpnMade, this, [&announced] { ++announced; });
        QCOMPARE(holders.make<ProfileCubit>(), nullptr);
        QCOMPARE(holders.make<LoginCubit>(), nullptr);
        QCOMPARE(holders.vpn(), nullptr);
        QCOMPARE(holders.existing<VpnBloc>(), nullptr);
        QCOMPARE(announced, 0);
    }
};

QTEST_GUILESS_MAIN(TestHolderTable)
#include "test_holder_table.moc"
