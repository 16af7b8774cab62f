// zelmora-tunneld: the privileged side of the client's WireGuard tunnel plug-in on Linux.
#include "peer_access.h"
#include "termination_signals.h"
#include "tunnel_controller.h"
#include "tunnel_error.h"
#include "tunnel_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcTunnelDaemon, "TunnelDaemon")

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelmora-tunneld"));
    // The socket, the record and wireguard-go's files start private; the socket is opened to
    // the group on purpose afterwards.
    ::umask(077);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zelmora VPN tunnel service"));
    parser.addHelpOption();
    const QCommandLineOption socketOption(
        QStringLiteral("socket"), QStringLiteral("Unix socket to listen on."),
        QStringLiteral("path"), QStringLiteral("/run/zelmora/tunnel.sock"));
    const QCommandLineOption groupOption(QStringLiteral("group"),
                                         QStringLiteral("Group whose members may use the service."),
                                         QStringLiteral("group"), QStringLiteral("zelmora"));
    const QCommandLineOption stateOption(QStringLiteral("state-dir"),
                                         QStringLiteral("Folder of the tunnel record."),
                                         QStringLiteral("path"), QStringLiteral("/run/zelmora"));
    parser.addOptions({socketOption, groupOption, stateOption});
    parser.process(app);

    const auto group = PeerAccess::groupId(parser.value(groupOption));
    if (!group)
        qCWarning(lcTunnelDaemon).noquote() << "⚠️ group" << parser.value(groupOption)
                                            << "does not exist; only root is admitted";

    TunnelController controller(QStringLiteral("zelmora_wg"), parser.value(stateOption));
    TunnelServer server(controller, parser.value(socketOption), group);
    try {
        controller.recover();
        server.listen();
    } catch (const TunnelError& error) {
        qCCritical(lcTunnelDaemon).noquote() << "❌" << error.message();
        return 1;
    }

    // A clean stop takes the tunnel down; only a crash leaves it for the next run to adopt.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, [&] {
        qCInfo(lcTunnelDaemon) << "⏹️ stopping";
        controller.stop();
        QCoreApplication::quit();
    });
    return app.exec();
}
