// zelmora-tunneld: the privileged side of the client's WireGuard tunnel plug-in on Linux.
#include "key_mask.h"
#include "peer_access.h"
#include "termination_signals.h"
#include "tunnel_controller.h"
#include "tunnel_error.h"
#include "tunnel_server.h"
#include "tunnel_wire.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <sys/prctl.h>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcTunnelDaemon, "TunnelDaemon")

int main(int argc, char* argv[]) {
    // Keys pass through this process's memory: no core dump, and no other process of root
    // without CAP_SYS_PTRACE may read it.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelmora-tunneld"));
    KeyMask::guardLogOutput();
    // The socket, the record and wireguard-go's files start private; the socket is opened to
    // the group on purpose afterwards.
    ::umask(077);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zelmora VPN tunnel service"));
    parser.addHelpOption();
    const QCommandLineOption socketOption(QStringLiteral("socket"),
                                          QStringLiteral("Unix socket to listen on."),
                                          QStringLiteral("path"), TunnelWire::defaultSocketPath());
    const QCommandLineOption groupOption(QStringLiteral("group"),
                                         QStringLiteral("Group whose members may use the service."),
                                         QStringLiteral("group"), QStringLiteral("zelmora"));
    const QCommandLineOption stateOption(QStringLiteral("state-dir"),
                                         QStringLiteral("Folder of the tunnel record."),
                                         QStringLiteral("path"), QStringLiteral("/run/zelmora"));
    const QCommandLineOption staleOption(
        QStringLiteral("stale-handshake-seconds"),
        QStringLiteral("Seconds after the server's last handshake until the tunnel counts as "
                       "reconnecting."),
        QStringLiteral("seconds"), QStringLiteral("180"));
    const QCommandLineOption tearDownOption(
        QStringLiteral("tear-down"),
        QStringLiteral("Remove a tunnel left by an earlier run and exit (package removal)."));
    const QCommandLineOption idleOption(
        QStringLiteral("idle-client-seconds"),
        QStringLiteral("Drop a client that neither sends nor listens for this long."),
        QStringLiteral("seconds"), QStringLiteral("30"));
    parser.addOptions(
        {socketOption, groupOption, stateOption, staleOption, tearDownOption, idleOption});
    parser.process(app);
    TunnelServer::Limits limits;
    if (const int idle = parser.value(idleOption).toInt(); idle > 0)
        limits.idle = std::chrono::seconds(idle);

    bool staleValid = false;
    const int staleSeconds = parser.value(staleOption).toInt(&staleValid);
    if (!staleValid || staleSeconds < 1 || staleSeconds > 24 * 3600) {
        qCCritical(lcTunnelDaemon) << "❌ --stale-handshake-seconds takes a number of seconds "
                                      "from 1 to 86400";
        return 2;
    }
    TunnelController controller(TunnelWire::interfaceName, parser.value(stateOption),
                                std::chrono::seconds(staleSeconds));

    if (parser.isSet(tearDownOption)) {
        try {
            if (controller.tearDownLeftovers())
                qCInfo(lcTunnelDaemon) << "✅ removed the tunnel of an earlier run";
        } catch (const TunnelError& error) {
            qCCritical(lcTunnelDaemon).noquote() << "❌" << error.message();
            return 1;
        }
        return 0;
    }

    const auto group = PeerAccess::groupId(parser.value(groupOption));
    if (!group)
        qCWarning(lcTunnelDaemon).noquote() << "⚠️ group" << parser.value(groupOption)
                                            << "does not exist; only root is admitted";

    TunnelServer server(controller, parser.value(socketOption), group, limits);
    try {
        controller.recover();
        server.listen();
    } catch (const TunnelError& error) {
        qCCritical(lcTunnelDaemon).noquote() << "❌" << error.message();
        return 1;
    }

    // A stop is a restart or an upgrade: the tunnel and its firewall stay, and traffic stays
    // inside the tunnel or blocked, until the next run adopts them. Only the user's disconnect
    // or the package's removal (--tear-down) takes them down.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [&] {
        qCInfo(lcTunnelDaemon) << "⏹️ stopping";
        controller.leaveInPlace();
        QCoreApplication::quit();
    });
    return app.exec();
}
